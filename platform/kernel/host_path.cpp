/*
 * Maps Windows-style paths to host paths through a drive table read from TUNEBRIX_DRIVES. parse
 * builds the letter-to-directory map, and from_environment reads it again on each call.
 * host_path_from_wide converts the path to UTF-8, turns backslashes into slashes and replaces a
 * drive prefix with its directory. The ANSI entry point first decodes the bytes with the code
 * page.
 */
#include "platform/kernel/host_path.h"

#include <cctype>
#include <cstdlib>

#include "platform/automation/code_page.h"

namespace tunebrix::kernel {

DriveTable DriveTable::from_environment() {
    const char* drives_text = std::getenv("TUNEBRIX_DRIVES");
    // An unset or empty variable gives the default: drive C on the host root.
    return parse(drives_text != nullptr && *drives_text != '\0' ? drives_text : "C=/");
}

DriveTable DriveTable::parse(std::string_view drives_text) {
    DriveTable table;
    while (!drives_text.empty()) {
        const std::size_t end = drives_text.find(';');
        const std::string_view entry = drives_text.substr(0, end);
        // Entries shorter than "X=d", or not starting with a letter and "=", are skipped silently,
        // and a later entry for a letter replaces an earlier one. For example, "c=/mnt/c;D=/srv"
        // maps C to /mnt/c and D to /srv.
        if (entry.size() >= 3 && entry[1] == '=' &&
            std::isalpha(static_cast<unsigned char>(entry[0]))) {
            const char letter =
                static_cast<char>(std::toupper(static_cast<unsigned char>(entry[0])));
            table.drives_[letter] = std::string(entry.substr(2));
        }
        if (end == std::string_view::npos) break;
        drives_text.remove_prefix(end + 1);
    }
    return table;
}

std::optional<std::string> DriveTable::directory(char letter) const {
    const auto found =
        drives_.find(static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
    if (found == drives_.end()) return std::nullopt;
    return found->second;
}

std::string DriveTable::letters() const {
    std::string out;
    for (const auto& [letter, dir] : drives_) out += letter;
    return out;
}

std::optional<std::string> host_path_from_wide(WideStringView path, const DriveTable& drives) {
    std::string utf8 = narrow_file_name(path);
    for (char& c : utf8) {
        if (c == '\\') c = '/';
    }
    const bool has_drive =
        utf8.size() >= 2 && utf8[1] == ':' && std::isalpha(static_cast<unsigned char>(utf8[0]));
    // A path without a drive, host or relative, passes through with only its separators changed.
    if (!has_drive) return utf8;
    auto dir = drives.directory(utf8[0]);
    if (!dir) return std::nullopt;
    std::string_view rest = std::string_view(utf8).substr(2);
    while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    std::string host = *dir;
    // With D=/srv, "D:\a\b" gives "/srv/a/b", "D:" gives "/srv", and "D:a" gives "/srv/a", because
    // leading separators of the rest are dropped first.
    const bool rooted = utf8.size() > 2;  // "X:" alone names the drive's directory
    if (rooted && (host.empty() || host.back() != '/')) host += '/';
    host += rest;
    return host;
}

std::optional<std::string> host_path_from_wide(WideStringView path) {
    return host_path_from_wide(path, DriveTable::from_environment());
}

std::optional<std::string> host_path_from_ansi(std::string_view ansi_path) {
    // Builds a fresh DriveTable from the environment on every call.
    return host_path_from_wide(from_ansi(ansi_path));
}

}  // namespace tunebrix::kernel
