// tunebrix --version
#include <cstdio>

#include "hosts/cli/commands/commands.h"
#include "hosts/cli/control_host.h"
#include "hosts/cli/failure.h"
#include "hosts/reasons/version_text.h"

namespace tunebrix::cli {

int version_command() {
    ControlHost host;
    int status = 0;
    try {
        host.check_created();
    } catch (const ControlFailure& failure) {
        // The versions are told all the same; the engine line says it is not
        // loaded, and the error says why.
        print_failure(failure);
        status = kExitFailure;
    }
    std::fputs(hosts::VersionText("tunebrix").c_str(), stdout);
    return status;
}

}  // namespace tunebrix::cli
