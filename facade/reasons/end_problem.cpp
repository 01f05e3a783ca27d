/*
 * Turns the control's last end error and the play position into a Problem, and writes a position
 * as minutes and seconds, with hours when needed.
 */
#include "facade/reasons/end_problem.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/engine_enums.h"

namespace tunebrix::reasons {

std::string PlayTimeText(std::int32_t position_ms) {
    // Negative positions count as 0; 3,723,500 ms gives 3723 s, which the hour branch writes as
    // 1:02:03.
    const std::int32_t seconds = position_ms > 0 ? position_ms / 1000 : 0;
    char text[32];
    if (seconds >= 3600) {
        std::snprintf(text, sizeof text, "%d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                      seconds % 60);
    } else {
        std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    }
    return text;
}

Problem EndProblem(std::int32_t end_error, std::int32_t position_ms) {
    switch (end_error) {
        case 0:
            // No end error: the default Problem, with kind other and empty text.
            return {};
        case ECONNRESET:
            return {ErrorKind::sound_server_lost,
                    "the sound server went away at " + PlayTimeText(position_ms)};
        case ECONNREFUSED:
            return {ErrorKind::no_sound_server, "no sound server answers"};
        case kEndSameFile:
            return {ErrorKind::cannot_write_output,
                    "the WAV file would overwrite the MP3 it decodes"};
        // Out of memory gets kind other; every other unlisted errno is taken as the output
        // failing.
        case ENOMEM:
            return {ErrorKind::other, std::strerror(end_error)};
        default:
            return {ErrorKind::cannot_write_output, std::strerror(end_error)};
    }
}

}  // namespace tunebrix::reasons
