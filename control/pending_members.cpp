// Members whose work is not in this build yet answer an Automation error that
// says so; none of them pretends to succeed.
#include "control/tunebrix_player.h"
#include "platform/automation/automation_error.h"

namespace tunebrix {

namespace {
[[noreturn]] void not_built() {
    throw AutomationError(AutomationCode::NotBuiltYet);
}
}  // namespace

void TunebrixPlayer::ShowAboutBox() {
    not_built();
}
void TunebrixPlayer::MP3SetWaveVolume(std::int16_t&, std::int16_t&) {
    not_built();
}
void TunebrixPlayer::MP3SetSpeakerVolume(std::int32_t&) {
    not_built();
}
std::int32_t TunebrixPlayer::MP3GetVolume() {
    not_built();
}
std::int32_t TunebrixPlayer::get_MP3GetWaveVolumeLeft() {
    not_built();
}
std::int32_t TunebrixPlayer::get_MP3GetWaveVolumeRight() {
    not_built();
}
std::int16_t TunebrixPlayer::MP3GetSpeakerVolume() {
    not_built();
}
void TunebrixPlayer::MP3CancelSearch() {
    not_built();
}
CollectionRef TunebrixPlayer::MP3GetAllFiles(WideString&) {
    not_built();
}

}  // namespace tunebrix
