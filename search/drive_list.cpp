/*
 * Splits the drive list into roots, and trims a root's first character when that character is not
 * a letter.
 */
#include "search/drive_list.h"

#include <string>

#include "platform/automation/code_page.h"
#include "platform/kernel/find_pattern.h"

namespace tunebrix::search {

std::size_t SplitDriveList(std::vector<WideString>& drive_roots, WideString& list) {
    std::size_t found = 0;
    for (std::size_t backslash = list.find(u'\\'); backslash != WideString::npos;
         backslash = list.find(u'\\')) {
        ++found;
        drive_roots.resize(found);
        drive_roots[found - 1] = list.substr(0, backslash + 1);
        // Each entry is three characters and a NUL, so dropping four characters brings the next
        // entry to the front.
        list.erase(0, 4);
    }
    return found;
}

WideString StripLeadingNonLetter(WideString& text) {
    if (text.empty()) return text;
    const std::string ansi = to_ansi(WideString(1, kernel::upper_case(text[0])));
    const int code = ansi.empty() ? 0 : static_cast<unsigned char>(ansi[0]);
    // ANSI codes 65 to 90 are A to Z. Any other code is removed, including 0, which an
    // unconvertible character reads as.
    if (code <= 64 || code > 90) text.erase(0, 1);
    return text;
}

}  // namespace tunebrix::search
