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

// File names. Linux names are bytes, nearly always UTF-8; a name copied from
// an old disk may hold bytes that start no UTF-8 character. Such a stray byte
// 0x80..0xFF becomes the lone low surrogate U+DC80..U+DCFF in the wide name,
// and that surrogate becomes the byte again on the way back, so every name
// the file system holds survives wide -> bytes unchanged (a valid UTF-8
// sequence never decodes to a lone surrogate, so the mapping is lossless).
// Any thread may call these.

/// A file name's bytes as a wide name.
/// @param bytes the name as the file system holds it
/// @return the name, each stray byte as U+DC80..U+DCFF
TUNEBRIX_API WideString widen_file_name(std::string_view bytes);
/// A wide name back to the file system's bytes.
/// @param wide a name made by widen_file_name() or typed as text
/// @return the bytes, each U+DC80..U+DCFF as the byte it stands for
TUNEBRIX_API std::string narrow_file_name(WideStringView wide);
/// Whether text is valid UTF-8.
/// @param bytes the text
/// @return true when `bytes` are valid UTF-8 throughout
TUNEBRIX_API bool is_utf8(std::string_view bytes);
/// A wide name for people to read.
/// @param wide the name
/// @return UTF-8 with each stray byte shown as "\xE9" (upper-case hex); a
/// name that can be addressed holds no "\", so the escape cannot be confused
/// with the name's own characters
TUNEBRIX_API std::string printable_file_name(WideStringView wide);
/// A file system name for people to read.
/// @param host_name the name's bytes
/// @return as printable_file_name(WideStringView) for widen_file_name(host_name)
TUNEBRIX_API std::string printable_file_name(std::string_view host_name);

}  // namespace tunebrix
