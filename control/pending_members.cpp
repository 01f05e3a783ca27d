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

}  // namespace tunebrix
