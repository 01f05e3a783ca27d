// Why the control reported a failure, in words a user can act on: looked up
// after the report, beside the control's code and text, which stay as they
// are. Every host (the command line, the script host, tunebrix::Player) adds
// the same text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "engine/engine_library.h"

namespace tunebrix::hosts {

// Why a file did not open (22001): a name the ANSI code page cannot carry, a
// path too long for the control, missing, a directory, unreadable, too many
// files open, empty, or no audio. `host_path` is the file as the host named it.
std::string ReadProblem(const std::string& host_path);

// The engine library and why creation could not load it (22007, 22009).
std::optional<EngineLoadProblem> CreationProblem();

// The longest path the control reaches a file by, in bytes of the ANSI code
// page; a longer one it neither opens nor finds.
inline constexpr std::size_t kLongestControlPath = 259;
// The path as the control sees it is longer than that.
bool TooLongForTheControl(const std::string& host_path);
// "the path is N characters long; the control reaches files by paths of at
// most 259".
std::string TooLongText(const std::string& host_path);

}  // namespace tunebrix::hosts
