/*
 * Reads the search window once and closes the file, then finds the tag and decodes each of the
 * five fields into the TagFields member that kPropertyOf pairs with its field code. With no window
 * or no tag, every field holds kNoInformation.
 */
#include "tags/tag_reader.h"

#include <array>
#include <string>

#include "tags/tag_layout.h"
#include "tags/tag_text.h"
#include "tags/tag_window.h"

namespace tunebrix::tags {

namespace {

// The property each field of kTagFields reads into, by field code.
constexpr std::array<WideString TagFields::*, kTagFields.size()> kPropertyOf{
    &TagFields::title, &TagFields::interpret, &TagFields::album, &TagFields::year,
    &TagFields::comment};

TagFields untagged() {
    TagFields fields;
    for (const auto property : kPropertyOf) fields.*property = kNoInformation;
    return fields;
}

WideString read_field(std::string_view window, std::size_t tag_index, const TagField& field,
                      const CodePage& code_page) {
    // With the marker at window index 900, the comment field starts at 997 and gets only 3 bytes
    // instead of 28.
    const std::size_t start = tag_index + field.offset;
    // A tag found late in the window has fields that run past its end; they
    // are cut there.
    std::string_view bytes = start < window.size() ? window.substr(start, field.width) : "";
    // Only trailing spaces go: "  Abc  " becomes "  Abc", and an all-space field gives npos, so it
    // reads kNoInformation.
    const std::size_t last = bytes.find_last_not_of(' ');
    bytes = last == std::string_view::npos ? "" : bytes.substr(0, last + 1);
    return bytes.empty() ? WideString(kNoInformation) : DecodeTagText(bytes, code_page);
}

}  // namespace

TagFields ReadTag(WideStringView path, kernel::FileSystem& fs, const CodePage& code_page) {
    std::string window;
    {
        const auto file = fs.open(path, kernel::FileAccess::Read);
        const std::uint64_t length = file->length();
        if (!has_window(length)) return untagged();
        window = read_window(*file, length);
    }
    const auto tag_index = locate_tag_for_reading(window);
    if (!tag_index) return untagged();

    TagFields fields;
    fields.has_tag = VariantBool::True;
    for (const TagField& field : kTagFields) {
        // kPropertyOf is indexed by field code, so field 1, "artist", is stored in interpret.
        fields.*kPropertyOf[field.code] = read_field(window, *tag_index, field, code_page);
    }
    return fields;
}

}  // namespace tunebrix::tags
