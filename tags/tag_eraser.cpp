/*
 * Blanks the five text fields of the tag that ends a file, doing the work inside
 * WithNormalAttributes so the file's attributes are set back afterwards.
 */
#include <string>

#include "tags/normal_attributes.h"
#include "tags/tag_layout.h"
#include "tags/tag_window.h"
#include "tags/tag_writer.h"

namespace tunebrix::tags {

bool DeleteAllTags(WideStringView path, kernel::FileSystem& fs) {
    try {
        return WithNormalAttributes(path, fs, [&] {
            const auto file = fs.open(path, kernel::FileAccess::ReadWrite);
            const std::uint64_t length = file->length();
            const auto tag_index = locate_tag_for_writing(read_window(*file, length));
            if (!tag_index) return;
            // Writes 122 spaces from the marker's file offset plus 3, covering offsets 3 to 124,
            // so the marker and bytes 125 to 127 stay.
            file->write_at(window_start(length) + *tag_index + kTextStart,
                           std::string(kTextEnd - kTextStart, ' '));
        });
    } catch (...) {
        return false;
    }
}

}  // namespace tunebrix::tags
