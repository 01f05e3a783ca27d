// Reading the ID3v1 tag of a file into the control's six tag properties.
#pragma once

#include "platform/automation/code_page.h"
#include "platform/kernel/file_system.h"
#include "tunebrix/variant.h"
#include "tunebrix/wide_string.h"

namespace tunebrix::tags {

// What stands in a tag property for a field that is empty or missing.
inline constexpr char16_t kNoInformation[] = u"No information";

struct TagFields {
    VariantBool has_tag = VariantBool::False;
    WideString title, interpret, album, year, comment;

    bool operator==(const TagFields&) const = default;
};

// Reads the tag of the file at `path` (Windows-style or host path). The tag
// is the one that ends the file, else the first "TAG" in the search window.
// Each field loses its trailing spaces (only spaces: leading spaces and NUL
// bytes stay) and is decoded as tag_text.h says, UTF-8 or `code_page`; an empty field reads
// kNoInformation. A file without a tag, or too short to have a window (1000
// bytes or fewer), reads as untagged: has_tag false, every field
// kNoInformation.
//
// Throws kernel::FileError when the file cannot be opened or its window
// cannot be read; the file is closed by then.
TagFields ReadTag(WideStringView path, kernel::FileSystem& fs,
                  const CodePage& code_page = CodePage::tags());

}  // namespace tunebrix::tags
