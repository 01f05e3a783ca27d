/*
 * Runtime lookups over the member table in type_library.h: by name ignoring case, by id with or
 * without a kind, and the text forms of Kind and Type. Each lookup walks player_members() in slot
 * order and answers the first match, so the id-only search finds a property's get before its let,
 * which shares the id. Events are not searched.
 */
#include "control/type_library.h"

#include <algorithm>
#include <cctype>

namespace tunebrix::typelib {

namespace {

// Bytes are compared after tolower, and strings of different length are unequal. The cast to
// unsigned char keeps bytes above 127 in tolower's allowed range.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

std::int32_t id_of_name(std::string_view name) {
    for (const Member& m : player_members()) {
        if (equal_ignoring_case(m.name, name)) return m.id;
    }
    // No member in the table has id 0, so 0 can only mean a miss.
    return 0;
}

const Member* find_member(std::int32_t id, Kind kind) {
    for (const Member& m : player_members()) {
        if (m.id == id && m.kind == kind) return &m;
    }
    return nullptr;
}

const Member* find_member(std::int32_t id) {
    for (const Member& m : player_members()) {
        if (m.id == id) return &m;
    }
    return nullptr;
}

std::string_view to_string(Kind kind) {
    switch (kind) {
        case Kind::Method:
            return "method";
        case Kind::PropGet:
            return "propget";
        case Kind::PropPut:
            return "propput";
    }
    return "";
}

std::string_view to_string(Type type) {
    switch (type) {
        case Type::None:
            return "";
        case Type::I2:
            return "i2";
        case Type::I4:
            return "i4";
        case Type::Bstr:
            return "bstr";
        case Type::Bool:
            return "bool";
        case Type::Date:
            return "date";
        case Type::Collection:
            return "collection";
        case Type::SPriority:
            return "sPriority";
        case Type::SOutput:
            return "sOutput";
    }
    return "";
}

}  // namespace tunebrix::typelib
