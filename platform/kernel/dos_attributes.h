// File attributes on a host path, kept the way Samba keeps them so that a
// share of the same directory shows the same flags:
//
// - read-only is the absence of the owner's write permission;
// - hidden, system and archive are stored as a hexadecimal text ("0x22") in
//   the extended attribute user.DOSATTRIB;
// - a name that starts with "." always reads as hidden;
// - a directory carries the directory bit; a file with no bit reads "normal".
//
// Setting read-only takes away only the owner's write bit, and clearing it
// gives that bit back, so noting the attributes, setting "normal" and setting
// the noted value again restores the mode and the extended attribute exactly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tunebrix::kernel {

std::optional<std::uint32_t> read_dos_attributes(const std::string& host_path);
// False with errno set on failure.
bool write_dos_attributes(const std::string& host_path, std::uint32_t attributes);

// The bits of a user.DOSATTRIB value: a "0x" hexadecimal text, optionally
// followed by a NUL and further data. Anything else holds no bits.
std::uint32_t parse_dosattrib(std::string_view value);
std::string format_dosattrib(std::uint32_t bits);

}  // namespace tunebrix::kernel
