// Wide strings as Automation knows them: UTF-16 code units, owned by value.
#pragma once

#include <string>
#include <string_view>

#include "tunebrix/export.h"

namespace tunebrix {

using WideString = std::u16string;
using WideStringView = std::u16string_view;

// Plain ASCII/UTF-8 text to UTF-16 and back. Used for literals and for the
// host's own UTF-8 strings (JSON, host file names); not for ANSI bytes, which
// go through the code page (code_page.h).
TUNEBRIX_API WideString widen_utf8(std::string_view utf8);
TUNEBRIX_API std::string narrow_utf8(WideStringView wide);

}  // namespace tunebrix
