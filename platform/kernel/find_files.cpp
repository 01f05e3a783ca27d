/*
 * Carries out the directory search declared in find_files.h on POSIX directory streams.
 * FindFirstFileExA splits the ANSI path into a host directory and a FindPattern, opens the
 * directory, and refuses one that lies on a pseudo file system. It then heap-allocates a
 * FindSearch whose pointer is the handle. store_next_match reads entries until one matches the
 * pattern and is not a pseudo mount point, works out its attributes (fewer for DirectoryTree) and
 * copies its name into WIN32_FIND_DATAA. FindNextFileA repeats that step on the same stream, and
 * FindClose deletes the FindSearch, whose DIR closer closes the stream and its descriptor.
 */
#include "platform/kernel/find_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/automation/code_page.h"
#include "platform/kernel/dos_attributes.h"
#include "platform/kernel/find_pattern.h"
#include "platform/kernel/host_path.h"
#include "platform/kernel/pseudo_file_systems.h"
#include "platform/kernel/unique_fd.h"

namespace tunebrix::kernel {

// Deleter for the stream; closedir also closes the descriptor that fdopendir was given, so
// FindSearch::fd is never closed on its own.
struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

// State of one search, owned through the handle: the stream and its descriptor for fstatat, the
// searched directory's device to tell mount points apart, the host directory for building
// extended-attribute paths, and the pattern and info level fixed by FindFirstFileExA.
struct FindSearch {
    std::unique_ptr<DIR, DirCloser> dir;
    int fd = -1;  // the directory's, closed with it
    dev_t device = 0;
    std::string host_dir;  // ends in "/"
    FindPattern pattern;
    FindInfoLevel level;
};

namespace {

// Most names are ASCII, and most code pages keep ASCII as it is: such a name
// needs no conversion.
bool code_page_keeps_ascii() {
    // Computed once per process and cached. Every byte from 1 to 0x7F is decoded through from_ansi
    // and must come back as the same single UTF-16 unit.
    static const bool keeps = [] {
        for (int b = 1; b < 0x80; ++b) {
            const WideString wide = from_ansi(std::string(1, static_cast<char>(b)));
            if (wide.size() != 1 || wide[0] != static_cast<char16_t>(b)) return false;
        }
        return true;
    }();
    return keeps;
}

bool is_ascii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// Copies at most MAX_PATH - 1 bytes plus the NUL into cFileName. An ASCII name under an
// ASCII-keeping code page is copied as it is. Any other name is widened from the host bytes and
// converted with to_ansi_fitting, bounded to 259 bytes. The substr caps both cases, so a 300-byte
// ASCII name keeps its first 259 bytes.
void store_name(std::string_view host_name, WIN32_FIND_DATAA& data) {
    std::string converted;
    std::string_view ansi = host_name;
    if (!(code_page_keeps_ascii() && is_ascii(host_name))) {
        converted = CodePage::system().to_ansi_fitting(widen_file_name(host_name), MAX_PATH - 1);
        ansi = converted;
    }
    ansi = ansi.substr(0, MAX_PATH - 1);
    std::memcpy(data.cFileName, ansi.data(), ansi.size());
    data.cFileName[ansi.size()] = '\0';
}

// Hidden, system and archive bits as Samba and Wine keep them (dos_attributes.h).
std::uint32_t dos_attribute_bits(const std::string& host_path) {
    // A value longer than 256 bytes makes getxattr fail with ERANGE, and a missing attribute gives
    // -1; in both cases, and for an empty value, no bits are added.
    char value[256];
    const ssize_t size = getxattr(host_path.c_str(), "user.DOSATTRIB", value, sizeof value);
    if (size <= 0) return 0;
    // Only these three bits are taken: read-only comes from the permission bits and directory from
    // the entry type, whatever the attribute holds.
    return parse_dosattrib(std::string_view(value, static_cast<std::size_t>(size))) &
           (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
}

bool is_dot_or_dot_dot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// An entry on a device other than the searched directory's is a mount point, and it is dropped
// only when that device is a pseudo file system. A failed fstatat keeps the entry.
// AT_SYMLINK_NOFOLLOW makes a link into such a file system count as a link rather than as its
// target.
bool is_pseudo_mount_point(const FindSearch& search, const char* name) {
    struct stat st;
    if (fstatat(search.fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    return st.st_dev != search.device && is_pseudo_file_system(st.st_dev);
}

// The entry's attributes, or nothing when the entry is not to be listed.
std::optional<std::uint32_t> attributes_of(const FindSearch& search, const dirent& entry) {
    const char* name = entry.d_name;
    unsigned char type = entry.d_type;
    struct stat st;
    bool have_stat = false;
    // Some file systems leave d_type as DT_UNKNOWN, and one lstat-style fstatat then supplies the
    // type. If that also fails, the entry is treated as neither link nor directory.
    if (type == DT_UNKNOWN && fstatat(search.fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        type = IFTODT(st.st_mode);
    }
    std::uint32_t attributes = 0;
    if (type == DT_LNK) {
        attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
        // The link is followed to learn whether it points to a directory. have_stat records
        // success, so the Standard level below reuses this st, which describes the target.
        have_stat = fstatat(search.fd, name, &st, 0) == 0;
        if (have_stat && S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
    } else if (type == DT_DIR) {
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
        // Only a directory can be a mount point here; "." and ".." skip the check and are always
        // listed.
        if (!is_dot_or_dot_dot(name) && is_pseudo_mount_point(search, name)) return std::nullopt;
    }
    if (name[0] == '.' && !is_dot_or_dot_dot(name)) attributes |= FILE_ATTRIBUTE_HIDDEN;
    // DirectoryTree stops here, with no stat of plain files and no xattr read, so an entry with no
    // bits reports 0 rather than FILE_ATTRIBUTE_NORMAL.
    if (search.level == FindInfoLevel::DirectoryTree) return attributes;

    // Follows the entry first, so a link reports its target's permissions; for a dangling link the
    // no-follow fallback describes the link itself.
    if (!have_stat) {
        have_stat = fstatat(search.fd, name, &st, 0) == 0 ||
                    fstatat(search.fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
    }
    // Only the owner write bit counts, so mode 0444 or 0555 sets read-only whoever runs the
    // search.
    if (have_stat && (st.st_mode & S_IWUSR) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
    // getxattr follows links, so a link gets its target's DOSATTRIB bits.
    attributes |= dos_attribute_bits(search.host_dir + name);
    // An entry with no bit at all, such as a writable plain file with no DOSATTRIB, reports
    // FILE_ATTRIBUTE_NORMAL (0x80).
    return attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
}

// Advances the stream until an entry passes both filters. It returns false at the end of the
// directory or on a readdir error, and then leaves *find_data as it was. The matches_everything
// test spares the widening of each name.
bool store_next_match(FindSearch& search, WIN32_FIND_DATAA& data) {
    while (const dirent* entry = readdir(search.dir.get())) {
        const std::string_view name = entry->d_name;
        if (!search.pattern.matches_everything() &&
            !search.pattern.matches(widen_file_name(name))) {
            continue;
        }
        // Runs after the pattern test, so an entry costs its stats only when its name matches.
        const auto attributes = attributes_of(search, *entry);
        if (!attributes) continue;
        data.dwFileAttributes = *attributes;
        store_name(name, data);
        return true;
    }
    return false;
}

// Splits "dir\pattern" into the host directory (ending in "/") and the pattern.
std::optional<std::pair<std::string, WideString>> split_search_path(std::string_view path) {
    std::size_t pattern_start = path.find_last_of("\\/");
    if (pattern_start != std::string_view::npos) {
        ++pattern_start;
    } else if (path.size() >= 2 && path[1] == ':' &&
               std::isalpha(static_cast<unsigned char>(path[0]))) {
        pattern_start = 2;  // "X:pattern": the drive's directory
    } else {
        pattern_start = 0;
    }
    const std::string_view directory = path.substr(0, pattern_start);
    std::string host_dir = "./";
    if (!directory.empty()) {
        std::optional<std::string> mapped = host_path_from_ansi(directory);
        if (!mapped) return std::nullopt;
        // An empty mapping keeps "./", so back() below always has a character to look at.
        if (!mapped->empty()) host_dir = std::move(*mapped);
        if (host_dir.back() != '/') host_dir += '/';
    }
    // The pattern is decoded from ANSI to UTF-16 for FindPattern, while entry names are widened
    // from host bytes in store_next_match, so both sides compare in UTF-16.
    return std::make_pair(std::move(host_dir), from_ansi(path.substr(pattern_start)));
}

}  // namespace

FindHandle FindFirstFileA(const char* file_name, WIN32_FIND_DATAA* find_data) {
    return FindFirstFileExA(file_name, FindInfoLevel::Standard, find_data);
}

FindHandle FindFirstFileExA(const char* file_name, FindInfoLevel level,
                            WIN32_FIND_DATAA* find_data) {
    if (file_name == nullptr || find_data == nullptr) return INVALID_FIND_HANDLE;
    const std::string_view path(file_name);
    // A path of 260 bytes or more is refused before any mapping.
    if (path.size() >= MAX_PATH) return INVALID_FIND_HANDLE;
    auto parts = split_search_path(path);
    if (!parts) return INVALID_FIND_HANDLE;

    // O_DIRECTORY makes a file path fail here. The fstat device refuses a directory that is itself
    // on a pseudo file system and later marks mount points among the entries.
    UniqueFd fd(open(parts->first.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st;
    if (!fd || fstat(fd.get(), &st) != 0 || is_pseudo_file_system(st.st_dev)) {
        return INVALID_FIND_HANDLE;
    }
    // If fdopendir fails, fd still owns the descriptor and closes it on return. Only after success
    // does ownership pass to the stream, so the release must follow this check.
    std::unique_ptr<DIR, DirCloser> dir(fdopendir(fd.get()));
    if (!dir) return INVALID_FIND_HANDLE;
    const int dir_fd = fd.release();  // the stream owns it now
    auto search = std::unique_ptr<FindSearch>(new FindSearch{std::move(dir), dir_fd, st.st_dev,
                                                             std::move(parts->first),
                                                             FindPattern(parts->second), level});
    // With no first match, the unique_ptrs free the FindSearch and close the directory, so the
    // caller never receives a handle with nothing in it.
    if (!store_next_match(*search, *find_data)) return INVALID_FIND_HANDLE;
    // Ownership passes to the caller, who must end the search with FindClose.
    return search.release();
}

std::int32_t FindNextFileA(FindHandle search, WIN32_FIND_DATAA* find_data) {
    // Returns 0 at the end of the listing; the handle stays valid and still needs FindClose.
    if (search == INVALID_FIND_HANDLE || find_data == nullptr) return 0;
    return store_next_match(*search, *find_data) ? 1 : 0;
}

std::int32_t FindClose(FindHandle search) {
    if (search == INVALID_FIND_HANDLE) return 0;
    // Destroying the FindSearch runs DirCloser, which closes the stream and its descriptor.
    delete search;
    return 1;
}

}  // namespace tunebrix::kernel
