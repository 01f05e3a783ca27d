/*
 * Implements MixerBackend over a PulseAudio connection, describing the server's default sink as a
 * speakers destination line with one uniform volume control plus a wave output source line with a
 * peak meter, and each sink as an auxiliary device. Every public call takes calls_ and then the
 * loop's lock, in that order, and gives an empty answer when there is no context or no default
 * sink. The default sink is cached in known_sink_ and forgotten by the subscription that watch
 * sets up on each connection, which also feeds sink input events to ProcessStreamVolume for the
 * wave volume. system_multimedia builds one backend and one Multimedia on first use.
 */
#include "platform/multimedia/pulse_mixer.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/automation/code_page.h"
#include "platform/multimedia/mixer_api.h"
#include "platform/multimedia/mixer_multimedia.h"
#include "platform/multimedia/process_stream_volume.h"
#include "platform/multimedia/pulse_mixer_connection.h"
#include "platform/multimedia/pulse_peak_meter.h"
#include "platform/multimedia/pulse_volume_words.h"

namespace tunebrix::multimedia {
namespace {

// Line and control identifiers that mixer_lines hands out and control_value and set_control_value
// recognise; any other control id gets no value and cannot be set.
constexpr std::uint32_t kSpeakersLine = 0x00000000;
constexpr std::uint32_t kWaveOutLine = 0x00010000;
constexpr std::uint32_t kSpeakerVolumeControl = 1;
constexpr std::uint32_t kPeakMeterControl = 2;
// The speaker volume control's range is 0 to this; set_control_value clamps into it.
constexpr std::int32_t kVolumeMaximum = 0xFFFF;

std::string ansi_name(const char* utf8, std::size_t max_bytes) {
    // A null name becomes empty; otherwise the UTF-8 text goes to the system code page within
    // max_bytes, which callers pass as the field's size less one.
    if (!utf8) return {};
    return CodePage::system().to_ansi_fitting(widen_utf8(utf8), max_bytes);
}

// What the calls need of one sink: its name to address it, its description for display, its
// monitor source for the peak meter, and its channel map and volume.
struct SinkState {
    std::string name;
    std::string description;
    std::string monitor;
    pa_channel_map map{};
    pa_cvolume volume{};
};

void collect_sink(pa_context*, const pa_sink_info* info, int end, void* sinks) {
    // Skips the end-of-list call; missing strings become empty so a record is always built.
    if (end != 0 || !info) return;
    static_cast<std::vector<SinkState>*>(sinks)->push_back(
        SinkState{info->name ? info->name : "", info->description ? info->description : "",
                  info->monitor_source_name ? info->monitor_source_name : "", info->channel_map,
                  info->volume});
}

class PulseMixer final : public MixerBackend {
  public:
    explicit PulseMixer(std::string server)
        : connection_(std::move(server), [this](pa_context* context) { watch(context); }) {}

    std::optional<std::uint32_t> wave_volume() override {
        std::lock_guard calls(calls_);
        const PulseLock lock = connection_.lock();
        pa_context* context = connection_.context();
        // Without a default sink there is no wave device to answer for, so no volume is reported.
        if (!context || !default_sink(context)) return std::nullopt;
        return volume_.read(context);
    }

    bool set_wave_volume(std::uint32_t word) override {
        std::lock_guard calls(calls_);
        const PulseLock lock = connection_.lock();
        pa_context* context = connection_.context();
        if (!context || !default_sink(context)) return false;
        volume_.set(context, word);
        return true;
    }

    bool has_mixer() override {
        std::lock_guard calls(calls_);
        const PulseLock lock = connection_.lock();
        pa_context* context = connection_.context();
        return context && default_sink(context);
    }

    std::vector<MixerLineInfo> mixer_lines() override {
        std::lock_guard calls(calls_);
        const PulseLock lock = connection_.lock();
        pa_context* context = connection_.context();
        std::optional<SinkState> sink = context ? default_sink(context) : std::nullopt;
        if (!sink) return {};
        MixerLineInfo speakers;
        speakers.line_id = kSpeakersLine;
        speakers.component_type = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
        speakers.line_flags = MIXERLINE_LINEF_ACTIVE;
        speakers.channels = sink->map.channels;
        // The speakers line has one source connected to it, the wave line built below.
        speakers.connections = 1;
        speakers.target_type = MIXERLINE_TARGETTYPE_WAVEOUT;
        speakers.short_name = "Speakers";
        speakers.name = ansi_name(sink->description.c_str(), MIXER_LONG_NAME_CHARS - 1);
        speakers.controls.push_back(MixerControlInfo{
            kSpeakerVolumeControl, MIXERCONTROL_CONTROLTYPE_VOLUME, MIXERCONTROL_CONTROLF_UNIFORM,
            "Volume", "Speaker Volume", 0, kVolumeMaximum});
        MixerLineInfo wave;
        wave.line_id = kWaveOutLine;
        wave.component_type = MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
        wave.line_flags = MIXERLINE_LINEF_SOURCE | MIXERLINE_LINEF_ACTIVE;
        wave.channels = sink->map.channels;
        wave.target_type = MIXERLINE_TARGETTYPE_WAVEOUT;
        wave.short_name = "Wave";
        wave.name = "Wave Output";
        wave.controls.push_back(MixerControlInfo{kPeakMeterControl,
                                                 MIXERCONTROL_CONTROLTYPE_PEAKMETER, 0, "Peak",
                                                 "Peak Meter", 0, PulsePeakMeter::kMaximum});
        return {speakers, wave};
    }

    std::optional<std::int32_t> control_value(std::uint32_t control_id) override {
        std::lock_guard calls(calls_);
        const PulseLock lock = connection_.lock();
        pa_context* context = connection_.context();
        std::optional<SinkState> sink = context ? default_sink(context) : std::nullopt;
        if (!sink) return std::nullopt;
        if (control_id == kSpeakerVolumeControl) {
            // Asked afresh: a change made elsewhere a moment ago reads back.
            sink = ask_default_sink(context);
            if (!sink) return std::nullopt;
            // The loudest channel gives the level: a sink at 50% left and 80% right reads as the
            // level of 80%.
            return static_cast<std::int32_t>(level_from_volume(pa_cvolume_max(&sink->volume)));
        }
        // The meter reads the default sink's monitor source.
        if (control_id == kPeakMeterControl) return meter_.read(context, sink->monitor);
        return std::nullopt;
    }

    bool set_control_value(std::uint32_t control_id, std::int32_t value) override {
        std::lock_guard calls(calls_);
        const PulseLock lock = connection_.lock();
        pa_context* context = connection_.context();
        std::optional<SinkState> sink = context ? default_sink(context) : std::nullopt;
        if (!sink || control_id != kSpeakerVolumeControl) return false;
        // Out-of-range levels are clamped: 70000 becomes 65535 and -5 becomes 0.
        auto level = static_cast<std::uint32_t>(std::clamp(value, 0, kVolumeMaximum));
        pa_cvolume volume{};
        // The control is uniform, so every channel of the sink gets the same volume.
        pa_cvolume_set(&volume, sink->map.channels, volume_from_level(level));
        bool accepted = false;
        bool done = connection_.complete(pa_context_set_sink_volume_by_name(
            context, sink->name.c_str(), &volume,
            [](pa_context*, int success, void* result) {
                *static_cast<bool*>(result) = success != 0;
            },
            &accepted));
        // False when the operation did not complete or the server refused; the cached sink is
        // forgotten by the subscription's sink event, not here.
        return done && accepted;
    }

    std::vector<AuxDeviceInfo> aux_devices() override {
        std::lock_guard calls(calls_);
        const PulseLock lock = connection_.lock();
        pa_context* context = connection_.context();
        if (!context) return {};
        std::string default_name = default_sink_name(context);
        std::vector<SinkState> all;
        if (!connection_.complete(pa_context_get_sink_info_list(context, collect_sink, &all))) {
            return {};
        }
        std::vector<AuxDeviceInfo> devices;
        for (const SinkState& sink : all) {
            // The default sink is named Master Volume, the others by description fitted to the
            // short-name field; if the default name cannot be had it is empty and no sink matches.
            std::string name = sink.name == default_name
                                   ? "Master Volume"
                                   : ansi_name(sink.description.c_str(), MAXPNAMELEN - 1);
            devices.push_back(AuxDeviceInfo{name, word_from_volume(sink.volume, sink.map)});
        }
        return devices;
    }

  private:
    std::string default_sink_name(pa_context* context) {
        std::string name;
        // name stays empty when the query fails or the server names no default sink.
        connection_.complete(pa_context_get_server_info(
            context,
            [](pa_context*, const pa_server_info* info, void* result) {
                if (info && info->default_sink_name) {
                    static_cast<std::string*>(result)->assign(info->default_sink_name);
                }
            },
            &name));
        return name;
    }

    // The default sink as last seen: the subscription forgets it when the
    // server's sinks or its default change, so that a meter reading, read
    // three times a second, costs no round trip to the server.
    std::optional<SinkState> default_sink(pa_context* context) {
        // A missing sink is cached too: sink_known_ with an empty known_sink_ means none, asked
        // again only after a sink or server event or a new connection.
        if (!sink_known_) {
            known_sink_ = ask_default_sink(context);
            sink_known_ = true;
        }
        return known_sink_;
    }

    std::optional<SinkState> ask_default_sink(pa_context* context) {
        std::string name = default_sink_name(context);
        if (name.empty()) return std::nullopt;
        std::vector<SinkState> found;
        connection_.complete(
            pa_context_get_sink_info_by_name(context, name.c_str(), collect_sink, &found));
        // The by-name query yields at most one sink, and none when the sink the server named has
        // gone meanwhile.
        if (found.empty()) return std::nullopt;
        return found.front();
    }

    // On each new connection (lock held): follows the sinks, the server's
    // default and this process's streams.
    void watch(pa_context* context) {
        // The old connection's cached sink and appearance times no longer hold.
        sink_known_ = false;
        volume_.restart();
        pa_context_set_subscribe_callback(
            context,
            [](pa_context* c, pa_subscription_event_type_t event, std::uint32_t index, void* self) {
                auto* mixer = static_cast<PulseMixer*>(self);
                const auto facility = event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
                if (facility == PA_SUBSCRIPTION_EVENT_SINK_INPUT) {
                    mixer->volume_.on_event(c, event, index);
                } else {
                    // Besides sink inputs only sink and server events arrive, per the mask below;
                    // either may change the default sink, so the cache is dropped.
                    mixer->sink_known_ = false;
                }
            },
            this);
        const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK_INPUT |
                                                              PA_SUBSCRIPTION_MASK_SINK |
                                                              PA_SUBSCRIPTION_MASK_SERVER);
        pa_operation* subscribe = pa_context_subscribe(context, mask, nullptr, nullptr);
        // The subscription's reference is dropped without waiting for the server's answer.
        if (subscribe) pa_operation_unref(subscribe);
    }

    std::mutex calls_;
    // Declared before volume_ and meter_, which keep a reference to it: it is built before them
    // and outlives them.
    PulseConnection connection_;
    ProcessStreamVolume volume_{connection_};
    // The default sink as last seen, while sink_known_; both written with
    // the loop's lock held, on either thread.
    bool sink_known_ = false;
    std::optional<SinkState> known_sink_;
    PulsePeakMeter meter_{connection_};
};

}  // namespace

std::unique_ptr<MixerBackend> make_pulse_mixer(std::string server) {
    return std::make_unique<PulseMixer>(std::move(server));
}

Multimedia& system_multimedia() {
    // Function-local statics are built once, on the first call, even with several threads calling;
    // the backend is declared first so the Multimedia over it is destroyed before it.
    static std::unique_ptr<MixerBackend> backend = make_pulse_mixer();
    static Multimedia multimedia(*backend);
    return multimedia;
}

}  // namespace tunebrix::multimedia
