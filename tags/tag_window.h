// The search window of an open file and the tag's place in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/kernel/file_system.h"

namespace tunebrix::tags {

// The window of a file of `file_length` bytes (see tag_layout.h). Throws
// kernel::FileError when the file has no window or it cannot be read.
std::string read_window(kernel::OpenFile& file, std::uint64_t file_length);

// Where the writer and the eraser take the tag to be: only a tag that ends
// the file, so that audio bytes that happen to read "TAG" are never written
// over. A "TAG" that is part of an APEv2 tag's "APETAGEX" is never a tag.
std::optional<std::size_t> locate_tag_for_writing(std::string_view window);

// Where the reader takes the tag to be: the tag that ends the file, else the
// first "TAG" in the window that is not part of an "APETAGEX". Reading and writing so agree on
// every file the writer has touched.
std::optional<std::size_t> locate_tag_for_reading(std::string_view window);

}  // namespace tunebrix::tags
