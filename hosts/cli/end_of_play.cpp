#include "hosts/cli/end_of_play.h"

#include <utility>

#include "control/player_mode.h"

namespace tunebrix::cli {

EndOfPlay::EndOfPlay(ControlHost& host, std::function<void()> on_end)
    : host_(host), on_end_(std::move(on_end)) {
    host_.OnPlayFinished([this] {
        finished_in_this_poll_ = true;
        on_end_();
    });
    // PlaymodeChanged follows PlayFinished in the same poll.
    host_.OnPlaymodeChanged([this] {
        const bool finished = std::exchange(finished_in_this_poll_, false);
        if (finished || host_.player().get_MP3GetPlayerMode() != kEnded) return;
        // Back to "open", so that the next file opens.
        host_.player().MP3Stop();
        host_.TakeReports();
        on_end_();
    });
}

EndOfPlay::~EndOfPlay() {
    host_.OnPlayFinished(nullptr);
    host_.OnPlaymodeChanged(nullptr);
}

}  // namespace tunebrix::cli
