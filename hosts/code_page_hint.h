// What the hosts tell a user whose file name the ANSI code page cannot carry:
// the control hands names to files in that code page, so such a name would
// reach the file system with "?" for some characters, and the control
// refuses it. Under the default, UTF-8, every name on disk is carried; the
// hint appears when TUNEBRIX_CODEPAGE chose another code page.
#pragma once

#include <string>

#include "facade/reasons/code_page_hint.h"
#include "platform/automation/code_page.h"

namespace tunebrix::hosts {

// "" when the code page carries `name`.
using reasons::CodePageHint;

// What a host says after writing an ID3v1 field whose text the tag code page
// cannot hold: it went in as UTF-8, which older players show garbled. ""
// when the tag code page holds `text`.
inline std::string TagTextNote(WideStringView text) {
    const CodePage& tags = CodePage::tags();
    if (tags.carries(text)) return {};
    return "written as UTF-8: the tag code page " + std::to_string(tags.number()) +
           " cannot represent it (TUNEBRIX_TAG_CODEPAGE chooses it)";
}

}  // namespace tunebrix::hosts
