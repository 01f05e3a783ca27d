// The player's transport, its range and priority, and where its sound goes.
#include <algorithm>
#include <limits>

#include "engine/engine_enums.h"
#include "facade/player_impl.h"

namespace tunebrix {

namespace {

static_assert(static_cast<int>(PlayMode::no_engine) == kNoPlayer &&
              static_cast<int>(PlayMode::no_file) == kNoFile &&
              static_cast<int>(PlayMode::stopped) == kFileOpen &&
              static_cast<int>(PlayMode::ended) == kEnded &&
              static_cast<int>(PlayMode::playing) == kPlaying &&
              static_cast<int>(PlayMode::paused) == kPaused);

std::int32_t ToInt32(std::chrono::milliseconds ms) {
    const auto limit = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(
        std::clamp<std::chrono::milliseconds::rep>(ms.count(), 0, limit));
}

}  // namespace

// ---- transport

void Player::play() {
    // The poll that saw the last play end left the control at "ended" while
    // the engine went back to "stopped": one look now, so that a play which
    // ends before the next look is still seen to end.
    if (impl_->paused) {
        // The control resumes at its next MP3Pause.
        impl_->Guarded([](PlayerInterface& c) { c.MP3Pause(); });
        impl_->paused = false;
        impl_->Expect(PlayMode::playing);
        impl_->FollowPlay();
        return;
    }
    if (!impl_->file_open) return;  // as the control: nothing to play
    if (impl_->ended) impl_->Collected([&] { impl_->site->Poll(); });
    impl_->ended = false;
    impl_->Guarded([](PlayerInterface& c) { c.MP3Play(); });
    impl_->awaiting_end = true;
    impl_->Expect(PlayMode::playing);
    impl_->just_started = true;
    impl_->FollowPlay();
}

void Player::pause() {
    if (impl_->paused || !impl_->awaiting_end) return;
    impl_->Guarded([](PlayerInterface& c) { c.MP3Pause(); });
    impl_->paused = true;
    impl_->Expect(PlayMode::paused);
    impl_->FollowPlay();
}

void Player::stop() {
    const bool playing = std::exchange(impl_->awaiting_end, false) || impl_->paused;
    if (playing) {
        impl_->Guarded([](PlayerInterface& c) { c.MP3Stop(); });
    } else {
        // A play that has ended, or none: nothing to stop, and no fault.
        impl_->Quietly([](PlayerInterface& c) { c.MP3Stop(); });
    }
    impl_->ForgetPause();
    impl_->FollowPlay();
    if (impl_->file_open) impl_->Expect(PlayMode::stopped);
}

void Player::seek(milliseconds position) {
    std::int32_t ms = ToInt32(position);
    impl_->Guarded([&](PlayerInterface& c) { c.MP3Seek(ms); });
}

PlayMode Player::mode() {
    const std::int16_t mode =
        impl_->Guarded([](PlayerInterface& c) { return c.get_MP3GetPlayerMode(); });
    // An expectation holds while the control's mode is the one it was made
    // against; a change made behind the player's back (through control())
    // ends it.
    if (const auto& expected = impl_->expected_mode; expected && expected->control_mode == mode) {
        return expected->mode;
    }
    impl_->expected_mode.reset();
    return static_cast<PlayMode>(mode);
}

Player::milliseconds Player::position() {
    // Until the control first looks at a new play, the play is at its start.
    if (impl_->expected_mode && impl_->expected_mode->mode == PlayMode::playing &&
        impl_->just_started) {
        return range_start();
    }
    return milliseconds(
        impl_->Guarded([](PlayerInterface& c) { return c.get_MP3GetCurrentPos(); }));
}

std::int32_t Player::slider_position() {
    return impl_->Guarded([](PlayerInterface& c) { return c.get_MP3GetSliderPosition(); });
}

// ---- range

void Player::set_range(milliseconds from, milliseconds to) {
    impl_->Guarded([&](PlayerInterface& c) {
        c.put_MP3PlayLong(VariantBool::True);
        c.put_MP3PlayStartPosition(ToInt32(from));
        c.put_MP3PlayStopPosition(ToInt32(to));
    });
}

Player::milliseconds Player::range_start() {
    return milliseconds(
        impl_->Guarded([](PlayerInterface& c) { return c.get_MP3PlayStartPosition(); }));
}

Player::milliseconds Player::range_stop() {
    return milliseconds(
        impl_->Guarded([](PlayerInterface& c) { return c.get_MP3PlayStopPosition(); }));
}

void Player::set_priority(Priority priority) {
    impl_->Guarded([&](PlayerInterface& c) {
        c.put_MP3SetPlayerPriority(static_cast<std::int32_t>(priority));
    });
}

Priority Player::priority() {
    return static_cast<Priority>(
        impl_->Guarded([](PlayerInterface& c) { return c.get_MP3SetPlayerPriority(); }));
}

// ---- output

void Player::output_to_sound() {
    impl_->Guarded([](PlayerInterface& c) { c.put_MP3SetOutputDevice(kWaveMapper); });
    impl_->wav_file.clear();
}

void Player::output_to_wav(const std::filesystem::path& wav_file) {
    WideString path = impl_->Path(wav_file);
    impl_->Guarded([&](PlayerInterface& c) {
        c.put_MP3SetOutputDevice(kPcmFile);
        c.put_MP3OutputPath(path);
    });
    impl_->wav_file = impl_->HostPath(wav_file);
}

}  // namespace tunebrix
