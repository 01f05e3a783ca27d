// The player modes and output devices as the control's hosts see them: the
// engine's enumerations, checked here against the type library, and the names
// hosts show for the values of MP3GetPlayerMode.
#pragma once

#include <string_view>

#include "control/type_library.h"
#include "engine/engine_enums.h"

namespace tunebrix {

static_assert(kWaveMapper == typelib::enum_value("sOutput", "WaveMapper"));
static_assert(kDirectSound == typelib::enum_value("sOutput", "DirectSound"));
static_assert(kPcmFile == typelib::enum_value("sOutput", "PCMfile"));
static_assert(typelib::detail::kOutputValues.size() == 3, "an sOutput value without a device");

// "no engine", "no file", "stopped", "ended" (the play ended by itself),
// "playing", "paused"; empty for any other value.
constexpr std::string_view PlayerModeName(int mode) {
    switch (mode) {
        case kNoPlayer:
            return "no engine";
        case kNoFile:
            return "no file";
        case kFileOpen:
            return "stopped";
        case kEnded:
            return "ended";
        case kPlaying:
            return "playing";
        case kPaused:
            return "paused";
        default:
            return {};
    }
}

}  // namespace tunebrix
