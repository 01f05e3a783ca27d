#include "tags/tag_writer.h"

#include <string>

#include "tags/normal_attributes.h"
#include "tags/tag_layout.h"
#include "tags/tag_text.h"
#include "tags/tag_window.h"

namespace tunebrix::tags {

namespace {

// Makes sure the file ends in a tag: appends a blank one when it does not.
// An append that fails part-way is taken back, so the file never ends in a
// piece of a tag.
void ensure_tag(kernel::FileSystem& fs, WideStringView path) {
    const auto file = fs.open(path, kernel::FileAccess::ReadWrite);
    const std::uint64_t length = file->length();
    if (locate_tag_for_writing(read_window(*file, length))) return;
    try {
        file->write_at(length, blank_tag());
    } catch (...) {
        file->truncate(length);
        throw;
    }
}

void write_field(kernel::FileSystem& fs, WideStringView path, const TagField& field,
                 const std::string& bytes) {
    const auto file = fs.open(path, kernel::FileAccess::ReadWrite);
    const std::uint64_t length = file->length();
    const auto tag_index = locate_tag_for_writing(read_window(*file, length));
    if (!tag_index) return;
    std::string padded = bytes;
    padded.resize(field.width, ' ');
    file->write_at(window_start(length) + *tag_index + field.offset, padded);
}

}  // namespace

void CutToField(std::int16_t field_code, WideString& text, const CodePage& code_page) {
    const TagField* field = field_by_code(field_code);
    if (field == nullptr) return;
    text.resize(EncodeTagText(text, field->width, code_page).kept);
}

std::int16_t WriteTagField(std::int16_t field_code, WideStringView text, WideStringView path,
                           kernel::FileSystem& fs, const CodePage& code_page) {
    try {
        const TagField* field = field_by_code(field_code);
        const std::string bytes =
            field != nullptr ? EncodeTagText(text, field->width, code_page).bytes : std::string();
        const bool ok = WithNormalAttributes(path, fs, [&] {
            ensure_tag(fs, path);
            if (field != nullptr) write_field(fs, path, *field, bytes);
        });
        return ok ? 0 : 1;
    } catch (...) {
        // Nothing escapes: the setter reports one error for every failure.
        return 1;
    }
}

}  // namespace tunebrix::tags
