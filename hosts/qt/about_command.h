// `about`: shows the control's about box and returns when it is closed. With
// --screenshot FILE it renders the dialog to a PNG instead of waiting for the
// user, and with --face FILE the control's face; both work without a display.
#pragma once

namespace tunebrix {

// argv[0] is "about". Answers the process's exit status: 0 done, 1 a file
// could not be written or no display is available, 2 bad arguments.
int run_about_command(int argc, char** argv);

}  // namespace tunebrix
