// Every engine function in every player mode: its answer and the mode it
// leaves. The real engine (tests/integration/engine/mode_table_test.cpp) and
// the fake the control's unit tests use (tests/unit/control/
// fake_engine_modes_test.cpp) both run these rows, so the two cannot drift.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/engine_api.h"
#include "engine/engine_enums.h"

namespace tunebrix::testing_support {

inline constexpr std::int32_t kAnyAnswer = INT32_MIN;  // an answer the table does not fix

// What the rows expect of the file the player has open (vbr.mp3 of
// make-engine-media.sh): 3000 ms at 44100 Hz, layer III, joint stereo.
inline constexpr std::int32_t kTableFileLengthMs = 3000;
inline constexpr std::int32_t kTableFileFrequency = 44100;
inline constexpr std::int32_t kTableFileLayer = 3;
inline constexpr std::int32_t kTableFileStereoMode = 1;

struct ModeRow {
    std::int32_t mode;
    const char* call;
    std::int32_t answer;
    std::int32_t new_mode;
};

// The open file is vbr.mp3 (the facts above); the mode-3 and mode-4 rows need
// it playing in real time.
inline constexpr ModeRow kModeTable[] = {
    {kNoFile, "Open", 1, kFileOpen},
    {kNoFile, "OpenBad", 0, kNoFile},
    {kNoFile, "Play", 1, kNoFile},
    {kNoFile, "Stop", 0, kNoFile},
    {kNoFile, "Pause0", 0, kNoFile},
    {kNoFile, "Pause1", 0, kNoFile},
    {kNoFile, "Close", 0, kNoFile},
    {kNoFile, "Seek", 0, kNoFile},
    {kNoFile, "SeekPastEnd", 0, kNoFile},
    {kNoFile, "Seekable", 0, kNoFile},
    {kNoFile, "GetLength", -1, kNoFile},
    {kNoFile, "GetCurrentPos", -1, kNoFile},
    {kNoFile, "GetFrequency", -1, kNoFile},
    {kNoFile, "GetBitrate", -1, kNoFile},
    {kNoFile, "GetLayer", -1, kNoFile},
    {kNoFile, "GetStereoMode", -1, kNoFile},
    {kNoFile, "GetPlayerMode", kNoFile, kNoFile},
    {kNoFile, "GetEndError", 0, kNoFile},
    {kNoFile, "SetPriority", 1, kNoFile},
    {kNoFile, "SetOutputDevice", 1, kNoFile},
    {kNoFile, "init", 0, kNoFile},
    {kNoFile, "deinit", 1, kNoPlayer},

    {kFileOpen, "Open", 1, kFileOpen},
    {kFileOpen, "OpenBad", 0, kFileOpen},
    {kFileOpen, "Play", 0, kPlaying},
    {kFileOpen, "Stop", 0, kFileOpen},
    {kFileOpen, "Pause0", 0, kFileOpen},
    {kFileOpen, "Pause1", 0, kFileOpen},
    {kFileOpen, "Close", 1, kNoFile},
    {kFileOpen, "Seek", 0, kFileOpen},
    {kFileOpen, "SeekPastEnd", 0, kFileOpen},
    {kFileOpen, "Seekable", 1, kFileOpen},
    {kFileOpen, "GetLength", kTableFileLengthMs, kFileOpen},
    {kFileOpen, "GetCurrentPos", 0, kFileOpen},
    {kFileOpen, "GetFrequency", kTableFileFrequency, kFileOpen},
    {kFileOpen, "GetBitrate", kAnyAnswer, kFileOpen},
    {kFileOpen, "GetLayer", kTableFileLayer, kFileOpen},
    {kFileOpen, "GetStereoMode", kTableFileStereoMode, kFileOpen},
    {kFileOpen, "GetPlayerMode", kFileOpen, kFileOpen},
    {kFileOpen, "GetEndError", 0, kFileOpen},
    {kFileOpen, "SetPriority", 1, kFileOpen},
    {kFileOpen, "SetOutputDevice", 1, kFileOpen},
    {kFileOpen, "init", 0, kFileOpen},
    {kFileOpen, "deinit", 1, kNoPlayer},

    {kEnded, "Open", 0, kEnded},
    {kEnded, "OpenBad", 0, kEnded},
    {kEnded, "Play", 0, kPlaying},
    {kEnded, "Stop", 1, kFileOpen},
    {kEnded, "Pause0", 1, kEnded},
    {kEnded, "Pause1", 1, kEnded},
    {kEnded, "Close", 1, kNoFile},
    {kEnded, "Seek", 0, kEnded},
    {kEnded, "SeekPastEnd", 0, kEnded},
    {kEnded, "Seekable", 1, kEnded},
    {kEnded, "GetLength", kTableFileLengthMs, kEnded},
    {kEnded, "GetCurrentPos", kTableFileLengthMs, kEnded},
    {kEnded, "GetFrequency", kTableFileFrequency, kEnded},
    {kEnded, "GetBitrate", kAnyAnswer, kEnded},
    {kEnded, "GetLayer", kTableFileLayer, kEnded},
    {kEnded, "GetStereoMode", kTableFileStereoMode, kEnded},
    {kEnded, "GetPlayerMode", kEnded, kEnded},
    {kEnded, "GetEndError", 0, kEnded},
    {kEnded, "SetPriority", 1, kEnded},
    {kEnded, "SetOutputDevice", 1, kEnded},
    {kEnded, "init", 0, kEnded},
    {kEnded, "deinit", 1, kNoPlayer},

    {kPlaying, "Open", 0, kPlaying},
    {kPlaying, "OpenBad", 0, kPlaying},
    {kPlaying, "Play", 0, kPlaying},
    {kPlaying, "Stop", 1, kFileOpen},
    {kPlaying, "Pause0", 1, kPaused},
    {kPlaying, "Pause1", 1, kPlaying},
    {kPlaying, "Close", 1, kNoFile},
    {kPlaying, "Seek", 1, kPlaying},
    {kPlaying, "SeekPastEnd", 0, kPlaying},
    {kPlaying, "Seekable", 1, kPlaying},
    {kPlaying, "GetLength", kTableFileLengthMs, kPlaying},
    {kPlaying, "GetCurrentPos", kAnyAnswer, kPlaying},
    {kPlaying, "GetFrequency", kTableFileFrequency, kPlaying},
    {kPlaying, "GetBitrate", kAnyAnswer, kPlaying},
    {kPlaying, "GetLayer", kTableFileLayer, kPlaying},
    {kPlaying, "GetStereoMode", kTableFileStereoMode, kPlaying},
    {kPlaying, "GetPlayerMode", kPlaying, kPlaying},
    {kPlaying, "GetEndError", 0, kPlaying},
    {kPlaying, "SetPriority", 1, kPlaying},
    {kPlaying, "SetOutputDevice", 1, kPlaying},
    {kPlaying, "init", 0, kPlaying},
    {kPlaying, "deinit", 1, kNoPlayer},

    {kPaused, "Open", 0, kPaused},
    {kPaused, "OpenBad", 0, kPaused},
    {kPaused, "Play", 0, kPaused},
    {kPaused, "Stop", 1, kFileOpen},
    {kPaused, "Pause0", 1, kPaused},
    {kPaused, "Pause1", 1, kPlaying},
    {kPaused, "Close", 1, kNoFile},
    {kPaused, "Seek", 1, kPaused},
    {kPaused, "SeekPastEnd", 0, kPaused},
    {kPaused, "Seekable", 1, kPaused},
    {kPaused, "GetLength", kTableFileLengthMs, kPaused},
    {kPaused, "GetCurrentPos", kAnyAnswer, kPaused},
    {kPaused, "GetFrequency", kTableFileFrequency, kPaused},
    {kPaused, "GetBitrate", kAnyAnswer, kPaused},
    {kPaused, "GetLayer", kTableFileLayer, kPaused},
    {kPaused, "GetStereoMode", kTableFileStereoMode, kPaused},
    {kPaused, "GetPlayerMode", kPaused, kPaused},
    {kPaused, "GetEndError", 0, kPaused},
    {kPaused, "SetPriority", 1, kPaused},
    {kPaused, "SetOutputDevice", 1, kPaused},
    {kPaused, "init", 0, kPaused},
    {kPaused, "deinit", 1, kNoPlayer},
};

// The files the calls take: `open` is the file open in modes 1 to 4 (with the
// facts above), `other` another playable file, `not_mpeg` a file without an
// MPEG frame.
struct ModeTableFiles {
    std::string open;
    std::string other;
    std::string not_mpeg;
};

// Makes the call a row names. `flag` is the end flag a Play in the row gets.
inline std::int32_t call_row(EngineApi& engine, std::string_view call, const ModeTableFiles& files,
                             std::int16_t* flag) {
    if (call == "Open") return engine.Open(files.other.c_str());
    if (call == "OpenBad") return engine.Open(files.not_mpeg.c_str());
    if (call == "Play") return engine.Play(0, 0, flag);
    if (call == "Stop") return engine.Stop();
    if (call == "Pause0") return engine.Pause(0);
    if (call == "Pause1") return engine.Pause(1);
    if (call == "Close") return engine.Close();
    if (call == "Seek") return engine.Seek(1000);
    if (call == "SeekPastEnd") return engine.Seek(engine.GetLength() + 1);
    if (call == "Seekable") return engine.Seekable();
    if (call == "GetLength") return engine.GetLength();
    if (call == "GetCurrentPos") return engine.GetCurrentPos();
    if (call == "GetFrequency") return engine.GetFrequency();
    if (call == "GetBitrate") return engine.GetBitrate();
    if (call == "GetLayer") return engine.GetLayer();
    if (call == "GetStereoMode") return engine.GetStereoMode();
    if (call == "GetPlayerMode") return engine.GetPlayerMode();
    if (call == "GetEndError") return engine.GetEndError();
    if (call == "SetPriority") return engine.SetPriority(-1);
    if (call == "SetOutputDevice") return engine.SetOutputDevice(kWaveMapper, "");
    if (call == "init") return engine.init();
    if (call == "deinit") return engine.deinit();
    throw std::invalid_argument("no call " + std::string(call));
}

// Makes the call a row names and checks its answer and the mode it leaves.
inline void expect_row(EngineApi& engine, const ModeRow& row, const ModeTableFiles& files,
                       std::int16_t* flag) {
    const std::int32_t answer = call_row(engine, row.call, files, flag);
    if (row.answer != kAnyAnswer) {
        EXPECT_EQ(answer, row.answer);
    }
    EXPECT_EQ(engine.GetPlayerMode(), row.new_mode);
}

// "mode3_Seek": the name of a row's test.
inline std::string row_name(const ModeRow& row) {
    return "mode" + std::to_string(row.mode) + "_" + row.call;
}

}  // namespace tunebrix::testing_support
