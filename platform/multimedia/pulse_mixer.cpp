#include "platform/multimedia/pulse_mixer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/automation/code_page.h"
#include "platform/multimedia/mixer_api.h"
#include "platform/multimedia/mixer_multimedia.h"
#include "platform/multimedia/process_stream_volume.h"
#include "platform/multimedia/pulse_mixer_connection.h"
#include "platform/multimedia/pulse_volume_words.h"

namespace tunebrix::multimedia {
namespace {

constexpr std::uint32_t kSpeakersLine = 0x00000000;
constexpr std::uint32_t kWaveOutLine = 0x00010000;
constexpr std::uint32_t kSpeakerVolumeControl = 1;
constexpr std::uint32_t kPeakMeterControl = 2;
constexpr std::int32_t kVolumeMaximum = 0xFFFF;
constexpr std::int32_t kPeakMaximum = 32767;

// The meter stream runs only while someone reads the level: it opens on the
// first reading and closes once nobody has read for a while. It delivers one
// peak per 1/10 s, two at a time, so that neither the sink it listens to nor
// this process need wake more often than that; a reading older than a few of
// those means the monitor went quiet (a suspended sink): it reads 0.
constexpr std::uint32_t kMeterRate = 10;
constexpr std::uint32_t kPeaksPerDelivery = 2;
constexpr std::chrono::milliseconds kMeterStale{500};
constexpr std::chrono::milliseconds kFirstPeakWait{400};
constexpr std::chrono::milliseconds kMeterIdle{2000};

std::string ansi_name(const char* utf8, std::size_t max_bytes) {
    if (!utf8) return {};
    return CodePage::system().to_ansi_fitting(widen_utf8(utf8), max_bytes);
}

struct SinkState {
    std::string name;
    std::string description;
    std::string monitor;
    pa_channel_map map{};
    pa_cvolume volume{};
};

void collect_sink(pa_context*, const pa_sink_info* info, int end, void* sinks) {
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

    ~PulseMixer() override {
        const PulseLock lock = connection_.lock();
        stop_meter();
        if (idle_check_ != nullptr) connection_.api()->time_free(idle_check_);
    }

    std::optional<std::uint32_t> wave_volume() override {
        std::lock_guard calls(calls_);
        const PulseLock lock = connection_.lock();
        pa_context* context = connection_.context();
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
                                                 "Peak Meter", 0, kPeakMaximum});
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
            return static_cast<std::int32_t>(level_from_volume(pa_cvolume_max(&sink->volume)));
        }
        if (control_id == kPeakMeterControl) return peak_reading(context, *sink);
        return std::nullopt;
    }

    bool set_control_value(std::uint32_t control_id, std::int32_t value) override {
        std::lock_guard calls(calls_);
        const PulseLock lock = connection_.lock();
        pa_context* context = connection_.context();
        std::optional<SinkState> sink = context ? default_sink(context) : std::nullopt;
        if (!sink || control_id != kSpeakerVolumeControl) return false;
        auto level = static_cast<std::uint32_t>(std::clamp(value, 0, kVolumeMaximum));
        pa_cvolume volume{};
        pa_cvolume_set(&volume, sink->map.channels, volume_from_level(level));
        bool accepted = false;
        bool done = connection_.complete(pa_context_set_sink_volume_by_name(
            context, sink->name.c_str(), &volume,
            [](pa_context*, int success, void* result) {
                *static_cast<bool*>(result) = success != 0;
            },
            &accepted));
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
        if (found.empty()) return std::nullopt;
        return found.front();
    }

    // On each new connection (lock held): follows the sinks, the server's
    // default and this process's streams.
    void watch(pa_context* context) {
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
                    mixer->sink_known_ = false;
                }
            },
            this);
        const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK_INPUT |
                                                              PA_SUBSCRIPTION_MASK_SINK |
                                                              PA_SUBSCRIPTION_MASK_SERVER);
        pa_operation* subscribe = pa_context_subscribe(context, mask, nullptr, nullptr);
        if (subscribe) pa_operation_unref(subscribe);
    }

    bool meter_running() const {
        return meter_ && PA_STREAM_IS_GOOD(pa_stream_get_state(meter_.get()));
    }

    std::optional<std::int32_t> peak_reading(pa_context* context, const SinkState& sink) {
        last_read_ = std::chrono::steady_clock::now();
        if (meter_ && (!meter_running() || meter_source_ != sink.monitor)) stop_meter();
        if (!meter_) {
            watch_idle();
            if (!start_meter(context, sink.monitor)) return std::nullopt;
            connection_.wait_for([this] { return peak_at_ || !meter_running(); }, kFirstPeakWait);
        }
        if (!meter_running()) return std::nullopt;
        if (!peak_at_ || std::chrono::steady_clock::now() - *peak_at_ > kMeterStale) return 0;
        return static_cast<std::int32_t>(std::lround(std::clamp(peak_, 0.0f, 1.0f) * kPeakMaximum));
    }

    bool start_meter(pa_context* context, const std::string& source) {
        pa_sample_spec format{PA_SAMPLE_FLOAT32NE, kMeterRate, 1};
        meter_.reset(pa_stream_new(context, "Peak meter", &format, nullptr));
        if (!meter_) return false;
        pa_stream_set_state_callback(
            meter_.get(),
            [](pa_stream*, void* self) { static_cast<PulseMixer*>(self)->connection_.signal(); },
            this);
        pa_stream_set_read_callback(
            meter_.get(),
            [](pa_stream* stream, std::size_t, void* self) {
                static_cast<PulseMixer*>(self)->take_peaks(stream);
            },
            this);
        pa_buffer_attr attributes{};
        attributes.maxlength = static_cast<std::uint32_t>(-1);
        attributes.fragsize = sizeof(float) * kPeaksPerDelivery;
        auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_DONT_MOVE | PA_STREAM_PEAK_DETECT |
                                                    PA_STREAM_ADJUST_LATENCY |
                                                    PA_STREAM_DONT_INHIBIT_AUTO_SUSPEND);
        peak_at_.reset();
        if (pa_stream_connect_record(meter_.get(), source.c_str(), &attributes, flags) < 0) {
            stop_meter();
            return false;
        }
        meter_source_ = source;
        return true;
    }

    void stop_meter() {
        meter_.reset();
        meter_source_.clear();
        peak_at_.reset();
    }

    // Closes the meter once nobody has read it for kMeterIdle: a check on
    // the loop's thread, put off again while readings come.
    void watch_idle() { arm_idle_check(std::chrono::steady_clock::now() + kMeterIdle); }

    void arm_idle_check(std::chrono::steady_clock::time_point at) {
        const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(
            at - std::chrono::steady_clock::now());
        timeval when{};
        pa_gettimeofday(&when);
        pa_timeval_add(&when, static_cast<pa_usec_t>(std::max<std::int64_t>(wait.count(), 0)));
        pa_mainloop_api* api = connection_.api();
        if (idle_check_ != nullptr) {
            api->time_restart(idle_check_, &when);
            return;
        }
        idle_check_ = api->time_new(
            api, &when,
            [](pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
                static_cast<PulseMixer*>(self)->check_idle();
            },
            this);
    }

    // On the loop's thread, lock held.
    void check_idle() {
        const auto quiet_until = last_read_ + kMeterIdle;
        if (meter_ && std::chrono::steady_clock::now() < quiet_until) {
            arm_idle_check(quiet_until);
            return;
        }
        stop_meter();
        connection_.api()->time_restart(idle_check_, nullptr);  // off until the next start
    }

    // On the loop's thread, lock held: keeps the latest peak.
    void take_peaks(pa_stream* stream) {
        const void* data = nullptr;
        std::size_t bytes = 0;
        while (pa_stream_readable_size(stream) > 0) {
            if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) break;
            if (data && bytes >= sizeof(float)) {
                const auto* peaks = static_cast<const float*>(data);
                peak_ = std::fabs(peaks[bytes / sizeof(float) - 1]);
                peak_at_ = std::chrono::steady_clock::now();
            }
            pa_stream_drop(stream);
        }
        connection_.signal();
    }

    std::mutex calls_;
    PulseConnection connection_;
    ProcessStreamVolume volume_{connection_};
    // The default sink as last seen, while sink_known_; both written with
    // the loop's lock held, on either thread.
    bool sink_known_ = false;
    std::optional<SinkState> known_sink_;
    PulseStream meter_;
    std::chrono::steady_clock::time_point last_read_;
    pa_time_event* idle_check_ = nullptr;
    std::string meter_source_;
    float peak_ = 0.0f;
    std::optional<std::chrono::steady_clock::time_point> peak_at_;
};

}  // namespace

std::unique_ptr<MixerBackend> make_pulse_mixer(std::string server) {
    return std::make_unique<PulseMixer>(std::move(server));
}

Multimedia& system_multimedia() {
    static std::unique_ptr<MixerBackend> backend = make_pulse_mixer();
    static Multimedia multimedia(*backend);
    return multimedia;
}

}  // namespace tunebrix::multimedia
