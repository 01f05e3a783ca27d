// Wide strings as Automation knows them: UTF-16 code units, owned by value.
#pragma once

#include <string>
#include <string_view>

#include "tunebrix/export.h"

namespace tunebrix {

/// An Automation string: UTF-16 code units, owned by value.
using WideString = std::u16string;
/// A view of an Automation string.
using WideStringView = std::u16string_view;

/// UTF-8 text to UTF-16.
/// @param utf8 the text; a byte that is not valid UTF-8 becomes U+FFFD
/// @return the text as UTF-16
TUNEBRIX_API WideString widen_utf8(std::string_view utf8);
/// UTF-16 text to UTF-8.
/// @param wide the text; an unpaired surrogate becomes U+FFFD
/// @return the text as UTF-8
TUNEBRIX_API std::string narrow_utf8(WideStringView wide);

}  // namespace tunebrix
