// The multimedia API's volume, mixer and auxiliary-device calls, as the
// control calls them, over a MixerBackend.
//
// The calls check what they are handed (structure sizes, flags, handles,
// block addresses) and answer with the API's result codes; the backend only
// describes the sound system. Thread-safe: the handle table is guarded and
// the backends guard themselves.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>

#include "platform/multimedia/mixer_api.h"
#include "platform/multimedia/mixer_backend.h"

namespace tunebrix::multimedia {

class Multimedia {
  public:
    explicit Multimedia(MixerBackend& backend) : backend_(backend) {}
    Multimedia(const Multimedia&) = delete;
    Multimedia& operator=(const Multimedia&) = delete;

    // Device 0 is the only wave output device.
    MmResult waveOutGetVolume(std::uint32_t device, std::uint32_t* volume);
    MmResult waveOutSetVolume(std::uint32_t device, std::uint32_t volume);

    // Mixer device 0 only, without a callback (flags 0). On failure *mixer
    // becomes 0.
    MmResult mixerOpen(std::uint32_t* mixer, std::uint32_t device, std::uintptr_t callback,
                       std::uintptr_t instance, std::uint32_t flags);
    MmResult mixerClose(std::uint32_t mixer);

    // `mixer` is an open handle or device number 0 (MIXER_OBJECTF_MIXER).
    // Lines by component type.
    MmResult mixerGetLineInfoA(std::uint32_t mixer, MixerLineA* line, std::uint32_t flags);
    // One control (cControls 1) of the line by type, written into the block
    // at pamxctrl, which holds at least one 152-byte record.
    MmResult mixerGetLineControlsA(std::uint32_t mixer, MixerLineControlsA* controls,
                                   std::uint32_t flags);
    // One 32-bit value (cChannels 1, cbDetails 4) in the block at paDetails.
    MmResult mixerGetControlDetailsA(std::uint32_t mixer, MixerControlDetails* details,
                                     std::uint32_t flags);
    MmResult mixerSetControlDetails(std::uint32_t mixer, const MixerControlDetails* details,
                                    std::uint32_t flags);

    std::uint32_t auxGetNumDevs();
    // Writes the first `size` bytes (at most 46) of the device's capabilities.
    MmResult auxGetDevCapsA(std::uint32_t device, AuxCapsA* caps, std::uint32_t size);
    MmResult auxGetVolume(std::uint32_t device, std::uint32_t* volume);

  private:
    MmResult check_mixer(std::uint32_t mixer, std::uint32_t flags);
    static bool has_control(const std::vector<MixerLineInfo>& lines, std::uint32_t control_id);
    MmResult check_details(std::uint32_t mixer, const MixerControlDetails* details,
                           std::uint32_t flags);

    MixerBackend& backend_;
    std::mutex mutex_;
    std::set<std::uint32_t> open_mixers_;
    std::uint32_t next_mixer_ = 0x4D00;
};

// The process's own multimedia API over PulseAudio (or PipeWire's PulseAudio
// service), made on first use and kept for the life of the process. The
// server is libpulse's default: PULSE_SERVER, then the user's server.
Multimedia& system_multimedia();

}  // namespace tunebrix::multimedia
