/*
 * Sets the host's end and mode handlers so that each event is put to the rule before on_end runs,
 * and clears both in the destructor so the host never calls into a destroyed object.
 */
#include "hosts/cli/end_of_play.h"

#include <utility>

namespace tunebrix::cli {

EndOfPlay::EndOfPlay(ControlHost& host, std::function<void()> on_end)
    : host_(host), on_end_(std::move(on_end)) {
    host_.on_play_finished([this] {
        if (rule_.PlayFinished()) on_end_();
    });
    host_.on_playmode_changed([this] {
        if (!rule_.PlaymodeChanged(host_.player().get_MP3GetPlayerMode())) return;
        // Back to "open", so that the next file opens.
        host_.player().MP3Stop();
        // Reports raised by that stop are dropped.
        host_.take_reports();
        on_end_();
    });
}

EndOfPlay::~EndOfPlay() {
    host_.on_play_finished(nullptr);
    host_.on_playmode_changed(nullptr);
}

}  // namespace tunebrix::cli
