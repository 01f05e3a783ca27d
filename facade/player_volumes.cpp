// The player's volumes and the output's peak level.
#include <algorithm>

#include "facade/player_impl.h"
#include "mixer/wave_volume.h"

namespace tunebrix {

// The control reads a channel back at about half its setting, and coarser
// than it sets: the player answers its own setting while the reading still
// shows it, and a volume changed elsewhere in the setter's scale.
std::int32_t detail::PlayerCore::WavePercent(const std::optional<WaveSetting>& set,
                                             std::int32_t reading) {
    if (set && set->reading == reading) return set->percent;
    return mixer::WaveVolumeSetting(reading);
}

void Player::set_wave_volume(std::int32_t left, std::int32_t right) {
    // The control clamps to 0..100; keep the values inside its 16 bits first.
    auto to_i16 = [](std::int32_t v) { return static_cast<std::int16_t>(std::clamp(v, -1, 101)); };
    std::int16_t l = to_i16(left), r = to_i16(right);
    impl_->Guarded([&](PlayerInterface& c) {
        c.MP3SetWaveVolume(l, r);  // clamps l and r to what was set
        impl_->wave_left = Impl::WaveSetting{l, c.get_MP3GetWaveVolumeLeft()};
        impl_->wave_right = Impl::WaveSetting{r, c.get_MP3GetWaveVolumeRight()};
    });
}

std::int32_t Player::wave_volume_left() {
    return Impl::WavePercent(impl_->wave_left, impl_->Guarded([](PlayerInterface& c) {
        return c.get_MP3GetWaveVolumeLeft();
    }));
}

std::int32_t Player::wave_volume_right() {
    return Impl::WavePercent(impl_->wave_right, impl_->Guarded([](PlayerInterface& c) {
        return c.get_MP3GetWaveVolumeRight();
    }));
}

void Player::set_speaker_volume(std::int32_t volume) {
    impl_->Guarded([&](PlayerInterface& c) { c.MP3SetSpeakerVolume(volume); });
}

std::int32_t Player::speaker_volume() {
    return impl_->Guarded([](PlayerInterface& c) { return c.MP3GetSpeakerVolume(); });
}

bool Player::speaker_volume_available() {
    return is_true(
        impl_->Guarded([](PlayerInterface& c) { return c.get_MP3IsSpeakerControlAvailable(); }));
}

std::int32_t Player::level() {
    return impl_->Guarded([](PlayerInterface& c) { return c.MP3GetVolume(); });
}

bool Player::level_available() {
    return is_true(
        impl_->Guarded([](PlayerInterface& c) { return c.get_MP3IsPeakmeterAvailable(); }));
}

}  // namespace tunebrix
