// The engine's end notice and queue, for hosts that wait on descriptors: the
// poll runs when the engine says something happened, not only on the timer's
// tick, and a queued file becomes the control's when it is heard.
#include "control/file_existence.h"
#include "control/tunebrix_player.h"
#include "engine/engine_enums.h"
#include "platform/automation/code_page.h"

namespace tunebrix {

int TunebrixPlayer::EndNotice() {
    // An engine without the function has no notice; the timer still polls.
    try {
        return engine().EndNotice();
    } catch (const std::exception&) {
        return -1;
    }
}

bool TunebrixPlayer::PollOnNotice() {
    if (TakeEngineNotice() <= 0) return false;
    Poll();
    return true;
}

std::int32_t TunebrixPlayer::TakeEngineNotice() {
    std::int32_t notice = 0;
    try {
        notice = engine().TakeNotice();
    } catch (const std::exception&) {
        return 0;
    }
    for (int started = (notice >> 8) & 0xff; started > 0 && !queued_files_.empty(); --started) {
        started_files_.push_back(std::move(queued_files_.front()));
        queued_files_.pop_front();
    }
    if (!started_files_.empty() && (notice & kNoticeTrackChanged) != 0) {
        try {
            TakeFileFacts(started_files_.back());
        } catch (const std::exception&) {
            // The facts stay those of the file before; the play goes on.
        }
    }
    return notice;
}

bool TunebrixPlayer::QueueFile(const WideString& mp3Path) {
    const std::string ansi_path = to_ansi(mp3Path);
    try {
        if (!ExistsAsPlainFile(ansi_path) || engine().Queue(ansi_path.c_str()) == 0) return false;
    } catch (const std::exception&) {
        return false;
    }
    queued_files_.push_back(from_ansi(ansi_path));
    return true;
}

}  // namespace tunebrix
