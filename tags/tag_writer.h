// Writing one text field of a file's ID3v1 tag, and blanking all five. The
// control's setters (MP3SetTitle ... MP3SetComment) are CutToField, then
// WriteTagField, reporting 22011 when it returns 1; MP3DeleteAllTags reports
// 22010 when DeleteAllTags returns false.
//
// The file is named by a Windows-style or host path and need not be the open
// one. Its attributes are noted, set to normal for the work and set back, on
// every path. The tag worked on is the one that ends the file (marker at
// L - 128): bytes before it are never written.
#pragma once

#include <cstdint>

#include "platform/automation/code_page.h"
#include "platform/kernel/file_system.h"
#include "tunebrix/wide_string.h"

namespace tunebrix::tags {

// Cuts `text` in place to what the field with `field_code` holds: the longest
// run of whole characters, from the start, whose bytes fit the field's width,
// in `code_page` when it holds them, else in UTF-8 (tag_text.h). A code
// outside 0 to 4 leaves the text alone.
void CutToField(std::int16_t field_code, WideString& text,
                const CodePage& code_page = CodePage::tags());

// Writes `text` into the field with `field_code`, encoded as CutToField
// chooses and padded with spaces to the field's width (a longer text loses what does not fit). A
// file whose tag does not end it first gets a blank tag appended; if that append fails part-way,
// the file is cut back to its old length. A code outside 0 to 4 writes no field. Returns 0 on
// success, 1 on any failure (missing or unopenable file, 1000 bytes or fewer, a failed write,
// attributes that cannot be read, set or set back); it never throws.
std::int16_t WriteTagField(std::int16_t field_code, WideStringView text, WideStringView path,
                           kernel::FileSystem& fs, const CodePage& code_page = CodePage::tags());

// Writes spaces over the five text fields of the tag that ends the file,
// keeping its marker, track number and genre and the file's length. A file
// without such a tag is left unchanged. False on any failure (as for
// WriteTagField); never throws.
bool DeleteAllTags(WideStringView path, kernel::FileSystem& fs);

}  // namespace tunebrix::tags
