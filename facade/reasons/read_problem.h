// Why the control did not open a file (22001), found out after the report
// from the file itself.
#pragma once

#include <cstddef>
#include <string>

#include "facade/reasons/problem.h"

namespace tunebrix::reasons {

// A name the ANSI code page cannot carry, a path too long for the control,
// missing, a directory, unreadable, too many files open, empty, or no audio.
// `host_path` is the file as the host named it (UTF-8).
Problem ReadProblem(const std::string& host_path);

// The longest path the control reaches a file by, in bytes of the ANSI code
// page; a longer one it neither opens nor finds.
inline constexpr std::size_t kLongestControlPath = 259;
// The path as the control sees it is longer than that.
bool TooLongForTheControl(const std::string& host_path);
// "the path is N characters long; the control reaches files by paths of at
// most 259".
std::string TooLongText(const std::string& host_path);

}  // namespace tunebrix::reasons
