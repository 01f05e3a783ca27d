// What the hosts tell a user whose file name the ANSI code page cannot carry:
// the control hands names to files in that code page, so such a name would
// reach the file system with "?" for some characters, and the control
// refuses it.
#pragma once

#include <string>

#include "platform/automation/code_page.h"

namespace tunebrix::hosts {

// "" when the code page carries `name`.
inline std::string CodePageHint(WideStringView name) {
    const CodePage& system = CodePage::system();
    if (system.carries(name)) return {};
    return "the name holds characters that the ANSI code page " + std::to_string(system.number()) +
           " cannot represent (TUNEBRIX_CODEPAGE=65001 passes names as UTF-8)";
}

}  // namespace tunebrix::hosts
