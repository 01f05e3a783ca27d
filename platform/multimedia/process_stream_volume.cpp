/*
 * Keeps one volume word for every sink input of this process and reconciles it with what the
 * server reports. list and stream_of turn sink input info into Stream records, marking a stream as
 * ours when its application.process.id equals getpid() written in decimal. on_event records when
 * each sink input appears and, once a word is set, looks the stream up so that on_stream can
 * either undo a change made within kRestoreWindow or adopt a later change as the word. read and
 * set work from a fresh listing, and the subscription catches streams that start afterwards.
 */
#include "platform/multimedia/process_stream_volume.h"

#include <unistd.h>

#include <utility>

#include "platform/multimedia/pulse_volume_words.h"

namespace tunebrix::multimedia {
namespace {

constexpr std::uint32_t kFullVolumeWord = 0xFFFFFFFF;
// PipeWire keeps volumes as floats: what it gives back may differ from what
// was set by a step or two. Closer than this, two volumes are the same.
constexpr pa_volume_t kSameVolume = PA_VOLUME_NORM / 1000;

// Different channel counts never match; otherwise every channel must lie within kSameVolume.
bool same_volume(const pa_cvolume& a, const pa_cvolume& b) {
    if (a.channels != b.channels) return false;
    for (unsigned i = 0; i < a.channels; ++i) {
        // Subtracts the smaller from the larger, since pa_volume_t is unsigned and a plain
        // difference would wrap.
        const pa_volume_t apart =
            a.values[i] > b.values[i] ? a.values[i] - b.values[i] : b.values[i] - a.values[i];
        if (apart > kSameVolume) return false;
    }
    return true;
}

}  // namespace

ProcessStreamVolume::ProcessStreamVolume(PulseConnection& connection)
    : connection_(connection), process_id_(std::to_string(getpid())) {}

std::vector<ProcessStreamVolume::Stream> ProcessStreamVolume::list(pa_context* context) {
    // The callback has no captures so that it converts to libpulse's C function pointer; the
    // listing carries the process id it needs through the data pointer.
    struct Listing {
        std::vector<Stream> streams;
        const std::string& process_id;
    } listing{{}, process_id_};
    connection_.complete(pa_context_get_sink_input_info_list(
        context,
        [](pa_context*, const pa_sink_input_info* info, int end, void* data) {
            auto* listing = static_cast<Listing*>(data);
            // libpulse calls once per sink input with end 0, then once more with end set to close
            // the list or report failure; only the former carry info.
            if (end == 0 && info) listing->streams.push_back(stream_of(*info, listing->process_id));
        },
        &listing));
    return std::move(listing.streams);
}

ProcessStreamVolume::Stream ProcessStreamVolume::stream_of(const pa_sink_input_info& info,
                                                           const std::string& process_id) {
    // A stream without the process id property is never ours; the comparison is by string content
    // against this process's decimal pid.
    const char* process = pa_proplist_gets(info.proplist, PA_PROP_APPLICATION_PROCESS_ID);
    return Stream{info.index, info.channel_map, info.volume, info.volume_writable != 0,
                  process != nullptr && process == process_id};
}

void ProcessStreamVolume::on_event(pa_context* context, pa_subscription_event_type_t event,
                                   std::uint32_t index) {
    // A removal drops the appearance time whether or not a word is set, so the map does not keep
    // sink inputs that are gone.
    if ((event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SINK_INPUT) return;
    const auto type = event & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    if (type == PA_SUBSCRIPTION_EVENT_REMOVE) {
        appeared_.erase(index);
        return;
    }
    // Only NEW events stamp the time; a change event keeps the stamp from creation, so
    // just_appeared measures from when the stream appeared.
    if (type == PA_SUBSCRIPTION_EVENT_NEW) appeared_[index] = std::chrono::steady_clock::now();
    // Without a word there is nothing to hold the stream to, so no lookup is made.
    if (!word_) return;
    pa_operation* lookup = pa_context_get_sink_input_info(
        context, index,
        [](pa_context* c, const pa_sink_input_info* info, int end, void* self) {
            auto* volume = static_cast<ProcessStreamVolume*>(self);
            if (end == 0 && info) volume->on_stream(c, stream_of(*info, volume->process_id_));
        },
        this);
    // The lookup is not waited for: its callback runs later on the loop's thread and hands the
    // stream to on_stream.
    if (lookup) pa_operation_unref(lookup);
}

// On the loop's thread: a stream of this process appeared or changed.
void ProcessStreamVolume::on_stream(pa_context* context, const Stream& stream) {
    if (!stream.ours || !word_ || !stream.writable) return;
    const pa_cvolume wanted = volume_from_word(*word_, stream.map);
    // A stream already within tolerance of the word needs nothing, which also keeps the change
    // event caused by this code's own set from being taken as a person's change.
    if (same_volume(wanted, stream.volume)) return;
    // Inside the window the change is treated as the session manager's restore and the word is
    // given back without waiting; after it, the stream's volume becomes the word, so the next
    // stream takes it up.
    if (just_appeared(stream.index)) {
        give(context, stream, *word_, false);
    } else {
        word_ = word_from_volume(stream.volume, stream.map);
    }
}

bool ProcessStreamVolume::just_appeared(std::uint32_t index) const {
    auto found = appeared_.find(index);
    // Only streams seen arriving on this connection qualify: one that appeared 400 ms ago is
    // inside the 1000 ms window, one never seen as NEW never is.
    return found != appeared_.end() &&
           std::chrono::steady_clock::now() - found->second < kRestoreWindow;
}

void ProcessStreamVolume::give(pa_context* context, const Stream& stream, std::uint32_t word,
                               bool wait) {
    pa_cvolume volume = volume_from_word(word, stream.map);
    pa_operation* set =
        pa_context_set_sink_input_volume(context, stream.index, &volume, nullptr, nullptr);
    // A wait goes through the connection; otherwise the reference is dropped and the change runs
    // to its end in the server.
    if (wait) {
        connection_.complete(set);
    } else if (set) {
        pa_operation_unref(set);
    }
}

std::uint32_t ProcessStreamVolume::read(pa_context* context) {
    const std::vector<Stream> streams = list(context);
    // The first stream of this process decides the answer; the rest are not consulted.
    for (const Stream& stream : streams) {
        if (!stream.ours) continue;
        // While a restore may still be undone, the word is reported rather than the stream's
        // passing volume.
        if (word_ && just_appeared(stream.index)) return *word_;
        const std::uint32_t heard = word_from_volume(stream.volume, stream.map);
        // A change made in a mixer since the word was set becomes the word.
        if (word_) on_stream(context, stream);
        return heard;
    }
    // With no stream of ours playing: the last word set, or full when none was ever set.
    return word_.value_or(kFullVolumeWord);
}

void ProcessStreamVolume::set(pa_context* context, std::uint32_t word) {
    // Kept before the streams are listed: a stream that appears from here
    // on is caught by the subscription.
    word_ = word;
    const std::vector<Stream> streams = list(context);
    for (const Stream& stream : streams) {
        // Streams whose volume is not writable are skipped; each give is waited for through the
        // connection.
        if (stream.ours && stream.writable) give(context, stream, word, true);
    }
}

}  // namespace tunebrix::multimedia
