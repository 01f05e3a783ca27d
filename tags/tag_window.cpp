#include "tags/tag_window.h"

#include <cerrno>

#include "tags/tag_layout.h"

namespace tunebrix::tags {

std::string read_window(kernel::OpenFile& file, std::uint64_t file_length) {
    if (!has_window(file_length)) {
        throw kernel::FileError(EINVAL, "file too short for a tag window");
    }
    return file.read_at(window_start(file_length), kWindowSize);
}

std::optional<std::size_t> locate_tag_for_writing(std::string_view window) {
    if (window.size() != kWindowSize || window.substr(kEndTagIndex, kMarker.size()) != kMarker) {
        return std::nullopt;
    }
    return kEndTagIndex;
}

std::optional<std::size_t> locate_tag_for_reading(std::string_view window) {
    if (auto at_end = locate_tag_for_writing(window)) return at_end;
    const std::size_t first = window.find(kMarker);
    if (first == std::string_view::npos) return std::nullopt;
    return first;
}

}  // namespace tunebrix::tags
