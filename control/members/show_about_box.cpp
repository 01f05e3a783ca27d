// ShowAboutBox: the about box, modal; a fresh form for every call.
#include "about/frm_about.h"
#include "control/tunebrix_player.h"

namespace tunebrix {

void TunebrixPlayer::ShowAboutBox() {
    try {
        forms::Form form = about::FrmAbout();
        container_.ShowModal(form);
    } catch (...) {
        // The box is a courtesy: whatever stops it, the host hears nothing.
    }
}

}  // namespace tunebrix
