// Why the control reported a failure, in words a user can act on: looked up
// after the report, beside the control's code and text, which stay as they
// are. Every host (the command line, the script host, tunebrix::Player) adds
// the same text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/engine_library.h"
#include "facade/reasons/read_problem.h"

namespace tunebrix::hosts {

// Why a file did not open (22001): a name the ANSI code page cannot carry, a
// path too long for the control, missing, a directory, unreadable, too many
// files open, empty, or no audio. `host_path` is the file as the host named it.
std::string ReadProblem(const std::string& host_path);

// The engine library and why creation could not load it (22007, 22009).
std::optional<EngineLoadProblem> CreationProblem();

// The longest path the control reaches a file by, and the text for a longer
// one: shared with tunebrix::Player (facade/reasons).
using reasons::kLongestControlPath;
using reasons::TooLongForTheControl;
using reasons::TooLongText;

// Why a play failed (22003): "the sound server went away at 0:03", or the
// system's text for the failure of its output; "" for 0.
std::string EndProblem(std::int32_t end_error, std::int32_t position_ms);

}  // namespace tunebrix::hosts
