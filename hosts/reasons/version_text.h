// What `--version` prints: the command's version, the control's and that of
// the engine library in use, with the file it was loaded from. The engine is
// loaded only when it holds the image the control carries, so its version is
// the control's; the path is the file this process really loaded.
#pragma once

#include <string>
#include <string_view>

namespace tunebrix::hosts {

// Three lines, each ending in a newline:
//   tunebrix 1.0.0
//   control 1.0.0.0
//   engine 1.0.0.0 /home/me/.local/share/tunebrix/system/Tunebrix.dll
// Call after a control was created; with no engine loaded the last line says
// "engine not loaded".
std::string VersionText(std::string_view command);

}  // namespace tunebrix::hosts
