// The control's test whether a path names a file it may use: the file search
// finds an entry for it that is neither a directory nor a hidden or system
// file. Wildcards in the path act as the search treats them.
#pragma once

#include <string>

namespace tunebrix {

bool ExistsAsPlainFile(const std::string& ansi_path);

}  // namespace tunebrix
