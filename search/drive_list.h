// Steps of the all-drives search that turn the platform's drive list into
// drive roots.
#pragma once

#include <cstddef>
#include <vector>

#include "tunebrix/wide_string.h"

namespace tunebrix::search {

// Takes the roots, "X:\" each, from a list of entries of three characters and
// a NUL, consuming `list` as it goes. Root i goes to drive_roots[i], and
// drive_roots is cut to the roots found; when there are none it keeps what it
// held. Returns the number of roots found.
std::size_t SplitDriveList(std::vector<WideString>& drive_roots, WideString& list);

// Removes the first character in place when its upper case is not a letter
// from A to Z in the ANSI code page; returns the string after that step.
WideString StripLeadingNonLetter(WideString& text);

}  // namespace tunebrix::search
