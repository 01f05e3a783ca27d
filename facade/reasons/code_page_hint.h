// What a user is told whose file name the ANSI code page cannot carry: the
// control hands names to files in that code page, so such a name would reach
// the file system with "?" for some characters, and the control refuses it.
// Under the default, UTF-8, every name on disk is carried; the hint appears
// when TUNEBRIX_CODEPAGE chose another code page.
#pragma once

#include <string>

#include "platform/automation/code_page.h"

namespace tunebrix::reasons {

// "" when the code page carries `name`.
inline std::string CodePageHint(WideStringView name) {
    const CodePage& system = CodePage::system();
    if (system.carries(name)) return {};
    return "the name holds characters that the ANSI code page " + std::to_string(system.number()) +
           " cannot represent (without TUNEBRIX_CODEPAGE, or with 65001, names pass as UTF-8)";
}

}  // namespace tunebrix::reasons
