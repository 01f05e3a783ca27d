#include "tags/tag_writer.h"

#include <string>

#include "tags/normal_attributes.h"
#include "tags/tag_layout.h"
#include "tags/tag_window.h"

namespace tunebrix::tags {

namespace {

bool is_high_surrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool is_low_surrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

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
    std::size_t bytes = 0;
    std::size_t kept = 0;
    while (kept < text.size()) {
        std::size_t units = 1;
        if (is_high_surrogate(text[kept]) && kept + 1 < text.size() &&
            is_low_surrogate(text[kept + 1])) {
            units = 2;
        }
        bytes += code_page.to_ansi(WideStringView(text).substr(kept, units)).size();
        if (bytes > field->width) break;
        kept += units;
    }
    text.resize(kept);
}

std::int16_t WriteTagField(std::int16_t field_code, WideStringView text, WideStringView path,
                           kernel::FileSystem& fs, const CodePage& code_page) {
    try {
        const TagField* field = field_by_code(field_code);
        const std::string bytes =
            field != nullptr ? code_page.to_ansi_fitting(text, field->width) : std::string();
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
