// The wave volume of this process on a PulseAudio server (or PipeWire's
// PulseAudio service): the volume of the sink inputs whose
// application.process.id is this process.
//
// The word the host sets holds for every such stream, those playing now and
// those that start later. A session manager may restore, when a stream
// appears, the volume it remembers for the program (PipeWire's wireplumber
// does so after the stream is ready, over a volume given at connect); a
// change to a stream in its first moments is taken for that and undone. A
// later change, made in a desktop mixer, becomes the word: it is what reads
// back, and what the next stream takes up.
//
// All calls with the connection's lock held; the owner of the connection
// subscribes to sink input events and hands them to on_event, on the loop's
// thread with the lock held too.
#pragma once

#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/multimedia/pulse_mixer_connection.h"

namespace tunebrix::multimedia {

class ProcessStreamVolume {
  public:
    // How long after a stream appears a change to it counts as the session
    // manager's restore rather than a person's.
    static constexpr std::chrono::milliseconds kRestoreWindow{1000};

    explicit ProcessStreamVolume(PulseConnection& connection);
    ProcessStreamVolume(const ProcessStreamVolume&) = delete;
    ProcessStreamVolume& operator=(const ProcessStreamVolume&) = delete;

    // A new connection: what was seen on the old one no longer holds.
    void restart() { appeared_.clear(); }
    // A sink input's subscription event, from the connection's owner.
    void on_event(pa_context* context, pa_subscription_event_type_t event, std::uint32_t index);
    // This process's volume word: while a stream plays, what it plays at
    // (the host's word while a restore may still be undone); else the word
    // set last; full when none was ever set.
    std::uint32_t read(pa_context* context);
    // Keeps `word` and gives it to every stream of this process.
    void set(pa_context* context, std::uint32_t word);

  private:
    struct Stream {
        std::uint32_t index;
        pa_channel_map map;
        pa_cvolume volume;
        bool writable;
        bool ours;
    };
    static Stream stream_of(const pa_sink_input_info& info, const std::string& process_id);
    std::vector<Stream> list(pa_context* context);

    void on_stream(pa_context* context, const Stream& stream);
    bool just_appeared(std::uint32_t index) const;
    void give(pa_context* context, const Stream& stream, std::uint32_t word, bool wait);

    PulseConnection& connection_;
    const std::string process_id_;
    std::optional<std::uint32_t> word_;
    // When each sink input appeared, as this connection saw it.
    std::map<std::uint32_t, std::chrono::steady_clock::time_point> appeared_;
};

}  // namespace tunebrix::multimedia
