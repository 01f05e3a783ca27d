// File names in the player. A QString holds any name the file system has: a
// name with bytes that are not UTF-8 keeps them as the escapes U+DC80..U+DCFF
// of wide_string.h, as the control's search hands them over, so the name
// reaches the control, TagLib and the playlists as its own bytes. People see
// such a byte as "\xE9".
#pragma once

#include <QString>
#include <string>

#include "tunebrix/wide_string.h"

namespace tunebrix::qt {

inline QString NameFromHost(const std::string& bytes) {
    return QString::fromStdU16String(widen_file_name(bytes));
}

inline std::string HostName(const QString& name) {
    return narrow_file_name(name.toStdU16String());
}

inline QString Shown(const QString& name) {
    return QString::fromStdString(printable_file_name(WideStringView(name.toStdU16String())));
}

}  // namespace tunebrix::qt
