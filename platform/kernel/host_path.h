// Windows-style paths on a Linux host.
//
// "X:\rest" and "X:/rest" go through the drive table, TUNEBRIX_DRIVES: pairs
// "X=host-dir" separated by ";" (default "C=/"). A path that starts with "/"
// or "\" is a host path; any other path is relative to the current directory.
// "\" and "/" both separate. ANSI bytes are decoded with the system code page
// and handed to the host as UTF-8; a stray-byte escape (U+DC80..U+DCFF, see
// wide_string.h) is handed over as its byte. A host name that contains "\"
// cannot be addressed.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "tunebrix/wide_string.h"

namespace tunebrix::kernel {

class DriveTable {
  public:
    // Parsed from TUNEBRIX_DRIVES at each call, so that a host (or a test) may
    // change the table while the process runs.
    static DriveTable from_environment();
    static DriveTable parse(std::string_view drives_text);

    // Host directory of drive `letter` (any case), or nothing.
    std::optional<std::string> directory(char letter) const;
    // Drive letters in upper case, in letter order.
    std::string letters() const;

  private:
    std::map<char, std::string> drives_;
};

// The host path (UTF-8) that a Windows-style path names, or nothing when it
// names a drive the table does not have.
std::optional<std::string> host_path_from_ansi(std::string_view ansi_path);
std::optional<std::string> host_path_from_wide(WideStringView path);
std::optional<std::string> host_path_from_wide(WideStringView path, const DriveTable& drives);

}  // namespace tunebrix::kernel
