// Small text steps of the file search.
#pragma once

#include "tunebrix/wide_string.h"

namespace tunebrix::search {

// The path with "\" appended unless it already ends in one.
WideString EnsureTrailingBackslash(WideStringView path);

// The bytes of a find record's 260-byte name before its first NUL (all 260
// when it holds none), decoded from the system ANSI code page.
WideString AnsiBufferToString(const char (&file_name)[260]);

// True when `name` ends in ".MP3" in any mix of case.
bool HasMp3Extension(WideStringView name);

// Upper case of a whole string, as the drive-list steps compare it.
WideString UpperCase(WideStringView text);

}  // namespace tunebrix::search
