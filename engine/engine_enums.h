// The engine's two enumerations and its one reason code, shared by the engine library and the
// control so that a mode or a device is named once. This header depends on nothing of either; the
// control checks the output devices against its type library's sOutput (control/player_mode.h).
#pragma once

#include <cstdint>

namespace tunebrix {

// The player's mode, as GetPlayerMode answers it and MP3GetPlayerMode reports it.
enum PlayerMode : std::int32_t {
    kNoPlayer = -1,
    kNoFile = 0,
    kFileOpen = 1,
    kEnded = 2,  // the play ended by itself
    kPlaying = 3,
    kPaused = 4,
};

// The output of the next play, as SetOutputDevice takes it (the sOutput values).
enum OutputDevice : std::int32_t {
    kWaveMapper = 0,   // the sound server's default sink
    kDirectSound = 1,  // the same sink
    kPcmFile = 2,      // a RIFF WAVE file
};

// GetEndError's answer when a play's WAV file would be the MP3 file it
// decodes (TUNEBRIX_END_SAME_FILE of engine.h; the engine checks the two agree).
inline constexpr std::int32_t kEndSameFile = 0x10000;

// What a session's end notice tells (the TUNEBRIX_NOTICE_* bits of engine.h,
// which the engine checks agree).
enum EngineNotice : std::int32_t {
    kNoticeEnded = 1,
    kNoticeStopped = 2,
    kNoticeFailed = 4,
    kNoticeTrackChanged = 8,
};

}  // namespace tunebrix
