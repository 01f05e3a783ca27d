/*
 * Reads and writes attribute bits for a host path. Hidden, system and archive live as hexadecimal
 * text in user.DOSATTRIB, read-only is the absence of the owner's write bit, the directory bit
 * comes from stat, and dot names always read as hidden. Writing keeps any stored bits outside the
 * managed set and orders chmod against the attribute write by direction.
 */
#include "platform/kernel/dos_attributes.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdio>

#include "platform/kernel/file_system.h"

namespace tunebrix::kernel {

namespace {

constexpr const char* kXattrName = "user.DOSATTRIB";
// Only these bits go to the extended attribute; read-only and directory come from the file's mode.
constexpr std::uint32_t kStoredBits =
    file_attribute::kHidden | file_attribute::kSystem | file_attribute::kArchive;

// Trailing slashes are stripped, except for a lone "/", and the last component is checked.
// "/a/.cache//" counts; ".", ".." and "/" do not.
bool has_dot_name(std::string_view host_path) {
    while (host_path.size() > 1 && host_path.back() == '/') host_path.remove_suffix(1);
    const std::size_t slash = host_path.rfind('/');
    const std::string_view name =
        slash == std::string_view::npos ? host_path : host_path.substr(slash + 1);
    return name.size() > 1 && name[0] == '.' && name != "..";
}

// The raw bits stored on the file; a file system without extended attributes
// stores none.
std::optional<std::uint32_t> stored_bits(const std::string& host_path) {
    char value[256];
    const ssize_t size = ::getxattr(host_path.c_str(), kXattrName, value, sizeof value);
    if (size >= 0) return parse_dosattrib(std::string_view(value, static_cast<std::size_t>(size)));
    // A missing attribute, a file system without extended attributes, or a value longer than 256
    // bytes all count as no stored bits. Any other error is reported as unreadable.
    if (errno == ENODATA || errno == ENOTSUP || errno == ERANGE) return 0u;
    return std::nullopt;
}

bool store_bits(const std::string& host_path, std::uint32_t bits) {
    if (bits == 0) {
        // Storing zero removes the attribute, and an attribute that is already absent counts as
        // success.
        return ::removexattr(host_path.c_str(), kXattrName) == 0 || errno == ENODATA;
    }
    const std::string text = format_dosattrib(bits);
    return ::setxattr(host_path.c_str(), kXattrName, text.data(), text.size(), 0) == 0;
}

}  // namespace

std::uint32_t parse_dosattrib(std::string_view value) {
    // The text needs "0x" followed by at least one hex digit. It reads at most eight digits, so
    // the result fits 32 bits, and it must end there or at a NUL. "0x20" gives 32; "0x", "0xg" and
    // "0x123456789" give 0.
    if (value.size() < 3 || value[0] != '0' || (value[1] != 'x' && value[1] != 'X')) return 0;
    std::uint32_t bits = 0;
    std::size_t i = 2;
    for (; i < value.size() && i < 10; ++i) {
        const char c = value[i];
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            break;
        }
        bits = bits << 4 | digit;
    }
    const bool ends_well = i > 2 && (i == value.size() || value[i] == '\0');
    return ends_well ? bits : 0;
}

std::string format_dosattrib(std::uint32_t bits) {
    char text[16];
    // The output is lower-case hex with no padding; ten characters at most, so 16 bytes hold it
    // with its NUL.
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(bits));
    return text;
}

std::optional<std::uint32_t> read_dos_attributes(const std::string& host_path) {
    struct stat st {};
    if (::stat(host_path.c_str(), &st) != 0) return std::nullopt;
    const auto stored = stored_bits(host_path);
    if (!stored) return std::nullopt;
    std::uint32_t attributes = *stored & kStoredBits;
    if (S_ISDIR(st.st_mode)) attributes |= file_attribute::kDirectory;
    if ((st.st_mode & S_IWUSR) == 0) attributes |= file_attribute::kReadOnly;
    if (has_dot_name(host_path)) attributes |= file_attribute::kHidden;
    // A writable plain file named "a.txt" with no stored attribute gathers no bits and reads as
    // kNormal.
    return attributes != 0 ? attributes : file_attribute::kNormal;
}

bool write_dos_attributes(const std::string& host_path, std::uint32_t attributes) {
    struct stat st {};
    if (::stat(host_path.c_str(), &st) != 0) return false;
    const auto stored = stored_bits(host_path);
    if (!stored) return false;

    std::uint32_t wanted = attributes & kStoredBits;
    // The name makes such a file hidden whatever is stored, so its stored
    // hidden bit stays as it is; restoring then never adds an attribute that
    // was not there before.
    if (has_dot_name(host_path)) {
        wanted = (wanted & ~file_attribute::kHidden) | (*stored & file_attribute::kHidden);
    }
    // Bits we do not manage (another program's) stay.
    const std::uint32_t new_stored = (*stored & ~kStoredBits) | wanted;

    const bool read_only = (attributes & file_attribute::kReadOnly) != 0;
    // Only the owner's write bit changes; the group and other bits stay as they were.
    const mode_t mode = read_only ? (st.st_mode & ~S_IWUSR) : (st.st_mode | S_IWUSR);
    const auto set_mode = [&] {
        // The mask keeps only permission bits for chmod. Neither step calls the system when
        // nothing changes.
        return mode == st.st_mode || ::chmod(host_path.c_str(), mode & 07777) == 0;
    };
    const auto set_stored = [&] {
        return new_stored == *stored || store_bits(host_path, new_stored);
    };

    // Extended attributes of a file without write permission cannot be
    // changed by its (unprivileged) owner: write them while it is writable.
    if (read_only) return set_stored() && set_mode();
    // When read-only is cleared, chmod runs first, so the file is writable before its extended
    // attribute is changed.
    return set_mode() && set_stored();
}

}  // namespace tunebrix::kernel
