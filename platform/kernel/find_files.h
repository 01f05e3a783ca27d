// Directory search: FindFirstFileA, FindNextFileA and FindClose over the host's
// directories.
//
// The path is ANSI text in the system code page: a directory (through the
// drive table, see host_path.h) followed by a name pattern (find_pattern.h),
// such as "C:\Music\*.*". Names come back in the order the host file system
// lists them, "." and ".." included, converted to the code page; a character
// the code page lacks becomes "?".
//
// What is reported:
// - A symbolic link is reported as what it points to and carries
//   FILE_ATTRIBUTE_REPARSE_POINT; a link to a directory carries both bits. A
//   recursive search must not descend into an entry with the reparse bit, so
//   that links never make loops.
// - The kernel's pseudo file systems (proc, sysfs, devtmpfs, cgroup and the
//   like) are not part of any drive: their mount points are left out of
//   listings and a directory inside one cannot be searched.
// - Hidden: the name starts with "." ("." and ".." aside) or the hidden bit
//   is set in the extended attribute user.DOSATTRIB (dos_attributes.h); the
//   system and archive bits come from there too. Read-only: the owner has no
//   write permission. Normal: none of these.
//
// Limits: a path of MAX_PATH (260) bytes or more cannot be searched, so a
// recursive search ends about 130 levels down, whatever the tree's depth.
// Failures give INVALID_FIND_HANDLE and nothing else: a missing or unreadable
// directory, an unknown drive, a path too long, a pattern that matches nothing.
//
// A handle belongs to one thread at a time; different handles are independent.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tunebrix::kernel {

inline constexpr std::uint32_t FILE_ATTRIBUTE_READONLY = 0x01;
inline constexpr std::uint32_t FILE_ATTRIBUTE_HIDDEN = 0x02;
inline constexpr std::uint32_t FILE_ATTRIBUTE_SYSTEM = 0x04;
inline constexpr std::uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr std::uint32_t FILE_ATTRIBUTE_ARCHIVE = 0x20;
inline constexpr std::uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr std::uint32_t FILE_ATTRIBUTE_REPARSE_POINT = 0x400;

inline constexpr std::size_t MAX_PATH = 260;

// One directory entry: its attributes and its name, NUL-terminated.
struct WIN32_FIND_DATAA {
    std::uint32_t dwFileAttributes;
    char cFileName[MAX_PATH];
};

struct FindSearch;
using FindHandle = FindSearch*;
inline constexpr FindHandle INVALID_FIND_HANDLE = nullptr;

// How much FindFirstFileExA finds out about each entry.
enum class FindInfoLevel {
    // Every attribute above; costs a stat and an extended-attribute read per
    // entry.
    Standard,
    // Only the directory, reparse-point and dot-name hidden bits, mostly from
    // the listing itself: what a recursive search needs, at the speed of a
    // plain directory walk.
    DirectoryTree,
};

// Opens the search and stores its first matching entry in *find_data.
FindHandle FindFirstFileA(const char* file_name, WIN32_FIND_DATAA* find_data);
FindHandle FindFirstFileExA(const char* file_name, FindInfoLevel level,
                            WIN32_FIND_DATAA* find_data);
// Stores the next matching entry; returns non-zero while there was one.
std::int32_t FindNextFileA(FindHandle search, WIN32_FIND_DATAA* find_data);
// Ends the search; returns non-zero for a valid handle.
std::int32_t FindClose(FindHandle search);

}  // namespace tunebrix::kernel
