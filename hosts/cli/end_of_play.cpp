#include "hosts/cli/end_of_play.h"

#include <utility>

namespace tunebrix::cli {

EndOfPlay::EndOfPlay(ControlHost& host, std::function<void()> on_end)
    : host_(host), on_end_(std::move(on_end)) {
    host_.OnPlayFinished([this] {
        if (rule_.PlayFinished()) on_end_();
    });
    host_.OnPlaymodeChanged([this] {
        if (!rule_.PlaymodeChanged(host_.player().get_MP3GetPlayerMode())) return;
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
