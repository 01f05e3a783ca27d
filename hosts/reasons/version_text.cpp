/*
 * Builds the --version text from the control's compiled FileVersion and the path of the engine
 * library this process loaded.
 */
#include "hosts/reasons/version_text.h"

#include "control/file_version.h"
#include "engine/engine_library.h"

namespace tunebrix::hosts {

namespace {

std::string dotted(const FileVersion& v) {
    return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.build) +
           "." + std::to_string(v.revision);
}

}  // namespace

std::string VersionText(std::string_view command) {
    const std::string control = dotted(kFileVersion);
    std::string text = std::string(command) + " " + std::to_string(kFileVersion.major) + "." +
                       std::to_string(kFileVersion.minor) + "." +
                       std::to_string(kFileVersion.build) + "\n";
    text += "control " + control + "\n";
    const auto engine = LoadedEnginePath();
    text += engine ? "engine " + control + " " + *engine + "\n" : "engine not loaded\n";
    return text;
}

}  // namespace tunebrix::hosts
