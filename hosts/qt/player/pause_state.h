// Whether the window's play is paused, and the control's pause flag as the
// window's calls have left it. MP3Pause toggles that flag rather than
// following the engine: a stop while paused leaves it set, and the first
// MP3Pause of the next play then only clears it (a resume sent to a playing
// engine does nothing). The window counts its own calls to know how many
// reach the state it wants.
#pragma once

namespace tunebrix::qt {

class PauseState {
  public:
    bool paused() const { return paused_; }
    // The MP3Pause calls that take the play to `pause`: two when the flag
    // already says so (the first only clears or sets it).
    int CallsToReach(bool pause) const { return flag_ == pause ? 2 : 1; }
    // One MP3Pause call with a file open: the control's flag flips.
    void Called() { flag_ = !flag_; }
    void Show(bool paused) { paused_ = paused; }

  private:
    bool paused_ = false;
    bool flag_ = false;  // the control's pause flag, false at its creation
};

}  // namespace tunebrix::qt
