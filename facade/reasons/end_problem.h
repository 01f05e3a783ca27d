// Why a play failed (22003), from the control's LastEndError and where the
// play was (LastEndPosition).
#pragma once

#include <cstdint>
#include <string>

#include "facade/reasons/problem.h"

namespace tunebrix::reasons {

// ECONNRESET: "the sound server went away at 0:03"; ECONNREFUSED: no sound
// server answers; the engine's same-file code: the WAV file would overwrite
// its MP3; any other errno its system text. Kind `other` and no text for 0.
Problem EndProblem(std::int32_t end_error, std::int32_t position_ms);

// "0:03", "12:40", "1:02:03": a position as a player shows it.
std::string PlayTimeText(std::int32_t position_ms);

}  // namespace tunebrix::reasons
