// The mixer backend over PulseAudio (or PipeWire's PulseAudio service).
//
// - Wave output device 0 is this process's own playback volume
//   (ProcessStreamVolume): the word set last holds for every sink input
//   whose application.process.id is this process, now and as new ones
//   appear, over what a session manager restores for the program; a change
//   made later in a desktop mixer becomes the word. Levels map 0..0xFFFF
//   onto 0..PA_VOLUME_NORM per channel. Until a word is set, the volume of
//   the process's first stream is read (full when there is none).
// - Mixer device 0 is the default sink: its speakers destination line has a
//   volume control (0..65535 onto the sink's volume; larger values clamp),
//   and its wave-output source line, the sink's monitor, a peak meter
//   (0..32767, PulsePeakMeter) fed by PulseAudio's peak detection. The meter's stream runs
//   only while the meter is read: opened by the first reading (which waits
//   a little for a first peak), closed two seconds after the last; 10 peaks
//   a second, delivered two at a time, without keeping the sink awake. A
//   reading older than a few peaks is 0. The default sink is remembered
//   between calls and forgotten when the server's sinks or its default
//   change, so a reading costs no round trip to the server; the speaker
//   volume is always asked afresh.
// - One auxiliary device per sink, named after it, the default sink as
//   "Master Volume", with the sink's volume.
//
// Without a server, or with no sink, there is no wave device, no mixer and
// no auxiliary device. Calls are serialised; each waits at most the
// connection and request time-outs of PulseConnection.
#pragma once

#include <memory>
#include <string>

#include "platform/multimedia/mixer_backend.h"

namespace tunebrix::multimedia {

// `server`: a PulseAudio server address, or empty for libpulse's default.
std::unique_ptr<MixerBackend> make_pulse_mixer(std::string server = {});

}  // namespace tunebrix::multimedia
