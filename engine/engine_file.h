// The engine library file, held to the image the control carries before it
// is loaded: a copy that differs (cut short, damaged, or left by another
// version) is never mapped. When this user owns the directory, the copy is
// written again from the image, atomically, so that a process that has the
// old file mapped keeps running on it.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace tunebrix {

// Makes the file at `host_path` hold `image`, replacing it when it differs
// and that is allowed. Answers "" when the file may be loaded, otherwise why
// not, in a user's words ("the directory /x is writable by other users ...").
std::string PrepareEngineFile(const std::string& host_path, std::span<const std::byte> image);

// Whether the file at `host_path` holds exactly `image`.
bool HoldsImage(const std::string& host_path, std::span<const std::byte> image);

// Writes `image` to a new file beside `host_path` and renames it into place;
// answers 0, or the errno of the step that failed (the old file then stays).
int ReplaceWithImage(const std::string& host_path, std::span<const std::byte> image);

}  // namespace tunebrix
