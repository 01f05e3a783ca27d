/*
 * Sets the speaker volume through a mixer control but reads it back from auxiliary devices.
 * SetSpeakerVolume scales a percentage to the 0..65,536 range and hands it to
 * SetMixerControlValue. GetSpeakerVolume scans every auxiliary device and averages the channel
 * percentages of the last one whose name matches.
 */
#include "mixer/speaker_volume.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "mixer/mixer_controls.h"
#include "mixer/rounding.h"

namespace tunebrix::mixer {

using namespace multimedia;

namespace {

// The size the control gives for the capabilities: 46 bytes.
constexpr std::uint32_t kAuxCapsBytes = sizeof(AuxCapsA);

// Matches case-insensitively for ASCII letters only. strnlen stops at MAXPNAMELEN, so a name
// without a terminator is still read within the array.
bool names_master(const char (&product_name)[MAXPNAMELEN]) {
    std::string name(product_name, strnlen(product_name, MAXPNAMELEN));
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return name.find("MAST") != std::string::npos;
}

}  // namespace

void SetSpeakerVolume(Multimedia& multimedia, std::uint32_t mixer_handle,
                      const MixerControlRecord& record, std::int32_t& volume) {
    volume = std::clamp<std::int32_t>(volume, 0, 100);
    // 100 gives 65,536 and 50 gives 32,768. The clamp keeps the product inside int32, so the
    // dereference always has a value.
    volume = *round_half_even<std::int32_t>(volume * 655.36);
    SetMixerControlValue(multimedia, mixer_handle, record, volume);
}

std::int16_t GetSpeakerVolume(Multimedia& multimedia) {
    auto count =
        static_cast<std::int16_t>(std::min<std::uint32_t>(multimedia.auxGetNumDevs(), 32767));
    std::int32_t left = 0;
    std::int32_t right = 0;
    // Both outlive the loop: a device whose calls fail sees what the previous
    // one left in them.
    AuxCapsA caps{};
    std::uint32_t word = 0;
    for (std::int16_t device = 0; device < count; ++device) {
        multimedia.auxGetDevCapsA(static_cast<std::uint32_t>(device), &caps, kAuxCapsBytes);
        if (!names_master(caps.szPname)) continue;
        multimedia.auxGetVolume(static_cast<std::uint32_t>(device), &word);
        left = level_percent(word & 0xFFFF);
        right = level_percent(word >> 16);
    }
    // Example: a word of 0xFFFF8000 gives left 50 and right 100, so 75.
    return *round_half_even<std::int16_t>((left + right) / 2.0);
}

}  // namespace tunebrix::mixer
