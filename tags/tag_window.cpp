#include "tags/tag_window.h"

#include <algorithm>
#include <cerrno>

#include "tags/tag_layout.h"

namespace tunebrix::tags {

std::string read_window(kernel::OpenFile& file, std::uint64_t file_length) {
    if (!has_window(file_length)) {
        throw kernel::FileError(EINVAL, "file too short for a tag window");
    }
    return file.read_at(window_start(file_length), kWindowSize);
}

namespace {

// Files tagged for loudness or by many taggers end in an APEv2 tag, whose
// header and footer both hold this marker; the "TAG" inside it is no tag.
constexpr std::string_view kApeMarker = "APETAGEX";
constexpr std::size_t kMarkerInApeMarker = 3;
static_assert(kApeMarker.substr(kMarkerInApeMarker, kMarker.size()) == kMarker);

// Whether the "TAG" at `index` is part of an APE marker. Where the APE marker
// would run past an edge of the window, the part inside the window decides.
bool is_inside_ape_marker(std::string_view window, std::size_t index) {
    const std::size_t before = std::min(index, kMarkerInApeMarker);
    const std::size_t start = index - before;
    const std::string_view seen =
        window.substr(start, kApeMarker.size() - (kMarkerInApeMarker - before));
    return kApeMarker.substr(kMarkerInApeMarker - before, seen.size()) == seen;
}

bool is_tag_at(std::string_view window, std::size_t index) {
    return window.substr(index, kMarker.size()) == kMarker && !is_inside_ape_marker(window, index);
}

}  // namespace

std::optional<std::size_t> locate_tag_for_writing(std::string_view window) {
    if (window.size() != kWindowSize || !is_tag_at(window, kEndTagIndex)) return std::nullopt;
    return kEndTagIndex;
}

std::optional<std::size_t> locate_tag_for_reading(std::string_view window) {
    if (auto at_end = locate_tag_for_writing(window)) return at_end;
    for (std::size_t at = window.find(kMarker); at != std::string_view::npos;
         at = window.find(kMarker, at + 1)) {
        if (!is_inside_ape_marker(window, at)) return at;
    }
    return std::nullopt;
}

}  // namespace tunebrix::tags
