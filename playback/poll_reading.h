// What one tick of the status poll makes of the engine's answers: where the
// play is, and whether the play ended and the mode changed since the tick
// before.
#pragma once

#include <cstdint>

namespace tunebrix::playback {

// The position the engine reported while playing, kept when it lies inside
// the file: just after a start the engine may report a stale or wild value,
// which reads 0.
std::int32_t PositionInFile(std::int32_t position, std::int32_t length_ms);

// The slider position, 0..100, of `position` in a file `length_ms` long; 0
// for a file of no length.
std::int32_t SliderPosition(std::int32_t position, std::int32_t length_ms);

struct ModeStep {
    bool play_ended;    // the play that ran has ended (PlayFinished, unless paused)
    bool mode_changed;  // PlaymodeChanged is raised
};

// `previous`: the mode the tick before read; `mode`: the mode read now;
// `play_started`: a play was started since the tick before.
ModeStep ReadModeStep(std::int16_t previous, std::int16_t mode, bool play_started);

}  // namespace tunebrix::playback
