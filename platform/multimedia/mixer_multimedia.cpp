/*
 * Implements the wave, mixer and auxiliary calls over a MixerBackend. Each call checks the
 * caller's pointer, structure size, flags and handle, then asks the backend afresh. The answer is
 * written into the caller's structure, or into a block named by a 32-bit address inside it. Open
 * mixer handles live in a set guarded by mutex_, and check_mixer accepts either such a handle or
 * device number 0.
 */
#include "platform/multimedia/mixer_multimedia.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/multimedia/mixer_global_memory.h"

namespace tunebrix::multimedia {
namespace {

template <std::size_t N>
void copy_name(char (&field)[N], const std::string& name) {
    // Keeps at most N - 1 bytes and zero-fills the rest, so the field always ends in a NUL: a
    // 20-byte name in a 16-byte field keeps 15 bytes.
    std::size_t count = std::min(name.size(), N - 1);
    std::memcpy(field, name.data(), count);
    std::memset(field + count, 0, N - count);
}

MixerControlRecord make_record(const MixerControlInfo& control) {
    // Zero-initialised, so cMultipleItems and the eleven reserved words stay 0.
    MixerControlRecord record{};
    record.cbStruct = sizeof(MixerControlRecord);
    record.dwControlID = control.control_id;
    record.dwControlType = control.control_type;
    record.fdwControl = control.flags;
    copy_name(record.szShortName, control.short_name);
    copy_name(record.szName, control.name);
    record.lMinimum = control.minimum;
    record.lMaximum = control.maximum;
    return record;
}

void fill_line(MixerLineA& line, const MixerLineInfo& info) {
    // The reset below clears the whole structure, so the caller's cbStruct is saved first and put
    // back after.
    std::uint32_t size = line.cbStruct;
    line = MixerLineA{};
    line.cbStruct = size;
    line.dwDestination = info.destination;
    line.dwSource = info.source;
    line.dwLineID = info.line_id;
    line.fdwLine = info.line_flags;
    line.dwComponentType = info.component_type;
    line.cChannels = info.channels;
    line.cConnections = info.connections;
    line.cControls = static_cast<std::uint32_t>(info.controls.size());
    copy_name(line.szShortName, info.short_name);
    copy_name(line.szName, info.name);
    line.Target.dwType = info.target_type;
    // The target's product name comes from the line's name; every other target field except its
    // type stays zero.
    copy_name(line.Target.szPname, info.name);
}

}  // namespace

MmResult Multimedia::waveOutGetVolume(std::uint32_t device, std::uint32_t* volume) {
    if (device != 0) return MMSYSERR_BADDEVICEID;
    if (!volume) return MMSYSERR_INVALPARAM;
    std::optional<std::uint32_t> word = backend_.wave_volume();
    // A backend with no wave device is reported as a bad device id, the same as any device other
    // than 0.
    if (!word) return MMSYSERR_BADDEVICEID;
    *volume = *word;
    return MMSYSERR_NOERROR;
}

MmResult Multimedia::waveOutSetVolume(std::uint32_t device, std::uint32_t volume) {
    if (device != 0) return MMSYSERR_BADDEVICEID;
    return backend_.set_wave_volume(volume) ? MMSYSERR_NOERROR : MMSYSERR_BADDEVICEID;
}

MmResult Multimedia::mixerOpen(std::uint32_t* mixer, std::uint32_t device, std::uintptr_t callback,
                               std::uintptr_t instance, std::uint32_t flags) {
    if (!mixer) return MMSYSERR_INVALPARAM;
    *mixer = 0;
    // Only a plain open is accepted: no callback, no instance data and no open flags.
    if (flags != 0 || callback != 0 || instance != 0) return MMSYSERR_INVALFLAG;
    if (device != 0 || !backend_.has_mixer()) return MMSYSERR_BADDEVICEID;
    std::lock_guard lock(mutex_);
    *mixer = next_mixer_++;
    open_mixers_.insert(*mixer);
    return MMSYSERR_NOERROR;
}

MmResult Multimedia::mixerClose(std::uint32_t mixer) {
    std::lock_guard lock(mutex_);
    return open_mixers_.erase(mixer) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
}

MmResult Multimedia::check_mixer(std::uint32_t mixer, std::uint32_t flags) {
    bool open;
    {
        std::lock_guard lock(mutex_);
        // The lock covers only the set lookup; the backend is asked after the lock is released.
        open = open_mixers_.count(mixer) != 0;
    }
    // Any bit set in the top four bits of flags is refused, whatever query is being made.
    if ((flags & MIXER_OBJECTF_TYPEMASK) != MIXER_OBJECTF_MIXER) return MMSYSERR_INVALFLAG;
    // A device number or an open handle, whichever the value is.
    if (open) return MMSYSERR_NOERROR;
    // A value that is not an open handle is taken as a device number, and only device 0 passes,
    // and only while a mixer exists.
    return mixer == 0 && backend_.has_mixer() ? MMSYSERR_NOERROR : MMSYSERR_BADDEVICEID;
}

bool Multimedia::has_control(const std::vector<MixerLineInfo>& lines, std::uint32_t control_id) {
    for (const MixerLineInfo& line : lines) {
        for (const MixerControlInfo& control : line.controls) {
            if (control.control_id == control_id) return true;
        }
    }
    return false;
}

MmResult Multimedia::mixerGetLineInfoA(std::uint32_t mixer, MixerLineA* line, std::uint32_t flags) {
    // The caller's cbStruct must cover the 168-byte layout; a larger value is accepted and kept by
    // fill_line.
    if (!line || line->cbStruct < sizeof(MixerLineA)) return MMSYSERR_INVALPARAM;
    if ((flags & MIXER_GETLINEINFOF_QUERYMASK) != MIXER_GETLINEINFOF_COMPONENTTYPE) {
        return MMSYSERR_INVALFLAG;
    }
    if (MmResult result = check_mixer(mixer, flags)) return result;
    std::vector<MixerLineInfo> lines = backend_.mixer_lines();
    auto found = std::find_if(lines.begin(), lines.end(), [&](const MixerLineInfo& info) {
        // Returns the first line whose component type equals the caller's dwComponentType, for
        // example 0x1008 for the wave-out source.
        return info.component_type == line->dwComponentType;
    });
    if (found == lines.end()) return MIXERR_INVALLINE;
    fill_line(*line, *found);
    return MMSYSERR_NOERROR;
}

MmResult Multimedia::mixerGetLineControlsA(std::uint32_t mixer, MixerLineControlsA* controls,
                                           std::uint32_t flags) {
    if (!controls || controls->cbStruct < sizeof(MixerLineControlsA)) return MMSYSERR_INVALPARAM;
    if ((flags & MIXER_GETLINECONTROLSF_QUERYMASK) != MIXER_GETLINECONTROLSF_ONEBYTYPE) {
        return MMSYSERR_INVALFLAG;
    }
    // Exactly one control with a record size of at least 152 bytes is required. These checks run
    // before the handle check, so a bad count reports INVALPARAM even for an unknown mixer.
    if (controls->cControls != 1 || controls->cbmxctrl < sizeof(MixerControlRecord)) {
        return MMSYSERR_INVALPARAM;
    }
    if (MmResult result = check_mixer(mixer, flags)) return result;
    std::vector<MixerLineInfo> lines = backend_.mixer_lines();
    auto line = std::find_if(lines.begin(), lines.end(), [&](const MixerLineInfo& info) {
        return info.line_id == controls->dwLineID;
    });
    if (line == lines.end()) return MIXERR_INVALLINE;
    // Within the line named by dwLineID, the first control of the requested type is taken.
    auto control = std::find_if(
        line->controls.begin(), line->controls.end(),
        [&](const MixerControlInfo& c) { return c.control_type == controls->dwControlType; });
    if (control == line->controls.end()) return MIXERR_INVALCONTROL;
    MixerControlRecord record = make_record(*control);
    // An address outside any live block, or fewer than 152 bytes left in the block from that
    // offset, gives INVALPARAM.
    if (!MoveToBlock(controls->pamxctrl, &record, sizeof record)) return MMSYSERR_INVALPARAM;
    return MMSYSERR_NOERROR;
}

MmResult Multimedia::check_details(std::uint32_t mixer, const MixerControlDetails* details,
                                   std::uint32_t flags) {
    if (!details || details->cbStruct < sizeof(MixerControlDetails)) return MMSYSERR_INVALPARAM;
    // Get and set both accept only the VALUE query, whose code is 0 in either direction.
    if ((flags & MIXER_CONTROLDETAILSF_QUERYMASK) != MIXER_GETCONTROLDETAILSF_VALUE) {
        return MMSYSERR_INVALFLAG;
    }
    if (details->cChannels != 1 || details->cMultipleItems != 0 ||
        details->cbDetails != sizeof(std::int32_t)) {
        return MMSYSERR_INVALPARAM;
    }
    if (MmResult result = check_mixer(mixer, flags)) return result;
    // The control must belong to some line of the mixer, and the lines are fetched from the
    // backend on every call.
    if (!has_control(backend_.mixer_lines(), details->dwControlID)) return MIXERR_INVALCONTROL;
    return MMSYSERR_NOERROR;
}

MmResult Multimedia::mixerGetControlDetailsA(std::uint32_t mixer, MixerControlDetails* details,
                                             std::uint32_t flags) {
    if (MmResult result = check_details(mixer, details, flags)) return result;
    std::optional<std::int32_t> value = backend_.control_value(details->dwControlID);
    // A control the backend cannot read fails as a general error, before the block is touched.
    if (!value) return MMSYSERR_ERROR;
    if (!MoveToBlock(details->paDetails, &*value, sizeof *value)) return MMSYSERR_INVALPARAM;
    return MMSYSERR_NOERROR;
}

MmResult Multimedia::mixerSetControlDetails(std::uint32_t mixer, const MixerControlDetails* details,
                                            std::uint32_t flags) {
    if (MmResult result = check_details(mixer, details, flags)) return result;
    std::int32_t value = 0;
    // The new value is read from the block before the backend sees it; a refused value gives
    // MMSYSERR_ERROR.
    if (!MoveFromBlock(&value, details->paDetails, sizeof value)) return MMSYSERR_INVALPARAM;
    return backend_.set_control_value(details->dwControlID, value) ? MMSYSERR_NOERROR
                                                                   : MMSYSERR_ERROR;
}

std::uint32_t Multimedia::auxGetNumDevs() {
    return static_cast<std::uint32_t>(backend_.aux_devices().size());
}

MmResult Multimedia::auxGetDevCapsA(std::uint32_t device, AuxCapsA* caps, std::uint32_t size) {
    if (!caps) return MMSYSERR_INVALPARAM;
    std::vector<AuxDeviceInfo> devices = backend_.aux_devices();
    if (device >= devices.size()) return MMSYSERR_BADDEVICEID;
    AuxCapsA full{};
    full.wMid = 1;
    full.wPid = 1;
    full.vDriverVersion = 0x0100;
    copy_name(full.szPname, devices[device].name);
    full.wTechnology = AUXCAPS_AUXIN;
    full.dwSupport = AUXCAPS_VOLUME | AUXCAPS_LRVOLUME;
    // Copies only min(size, 46) bytes. A 40-byte buffer receives everything through szPname, and
    // size 0 copies nothing yet still succeeds.
    std::memcpy(caps, &full, std::min<std::size_t>(size, sizeof full));
    return MMSYSERR_NOERROR;
}

MmResult Multimedia::auxGetVolume(std::uint32_t device, std::uint32_t* volume) {
    if (!volume) return MMSYSERR_INVALPARAM;
    std::vector<AuxDeviceInfo> devices = backend_.aux_devices();
    if (device >= devices.size()) return MMSYSERR_BADDEVICEID;
    // A device without a volume word fails with MMSYSERR_ERROR rather than a bad device id.
    if (!devices[device].volume) return MMSYSERR_ERROR;
    *volume = *devices[device].volume;
    return MMSYSERR_NOERROR;
}

}  // namespace tunebrix::multimedia
