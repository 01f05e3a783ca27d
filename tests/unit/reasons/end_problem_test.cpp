// Why a play failed, from the control's LastEndError and where the play was.
#include "facade/reasons/end_problem.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "engine/engine_enums.h"

namespace tunebrix::reasons {
namespace {

// Each row gives a LastEndError value, the play position in milliseconds when the play ended, and
// the expected kind and text.
TEST(EndProblemTest, EachEndErrorHasItsKindAndText) {
    struct Case {
        std::int32_t end_error;
        std::int32_t position_ms;
        ErrorKind kind;
        const char* text;
    };
    // Zero means no error: kind other, empty text. Positions are shown as m:ss with milliseconds
    // truncated, so 754999 ms reads 12:34, not 12:35. Past an hour they gain an hours field:
    // 3725000 ms reads 1:02:05. ENOSPC and EFBIG count as output write failures, while ENOMEM
    // falls to other.
    const Case cases[] = {
        {0, 3000, ErrorKind::other, ""},
        {ECONNRESET, 3250, ErrorKind::sound_server_lost, "the sound server went away at 0:03"},
        {ECONNRESET, 0, ErrorKind::sound_server_lost, "the sound server went away at 0:00"},
        {ECONNRESET, 754'999, ErrorKind::sound_server_lost, "the sound server went away at 12:34"},
        {ECONNRESET, 3'725'000, ErrorKind::sound_server_lost,
         "the sound server went away at 1:02:05"},
        {ECONNREFUSED, 0, ErrorKind::no_sound_server, "no sound server answers"},
        {kEndSameFile, 0, ErrorKind::cannot_write_output,
         "the WAV file would overwrite the MP3 it decodes"},
        {ENOSPC, 1000, ErrorKind::cannot_write_output, "No space left on device"},
        {EFBIG, 1000, ErrorKind::cannot_write_output, "File too large"},
        {ENOMEM, 1000, ErrorKind::other, "Cannot allocate memory"},
    };
    for (const Case& c : cases) {
        const Problem problem = EndProblem(c.end_error, c.position_ms);
        // The end error is streamed with each failure so the failing row shows.
        EXPECT_EQ(problem.kind, c.kind) << c.end_error;
        EXPECT_EQ(problem.text, c.text) << c.end_error;
    }
}

}  // namespace
}  // namespace tunebrix::reasons
