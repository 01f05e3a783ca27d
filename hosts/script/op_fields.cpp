/*
 * Validating readers for the fields of one script op, all built on find_field. required_field adds
 * the missing-field error, and the typed readers check the shape on top of it. Each optional_
 * reader returns nothing only when the field is absent, so a field that is present but has the
 * wrong shape still throws. Every failure is a ProtocolError naming the field and, through
 * range_text or the shape text, what it should have been.
 */
#include "hosts/script/op_fields.h"

#include "hosts/script/protocol_error.h"

namespace tunebrix::script {

namespace {

[[noreturn]] void wrong_shape(std::string_view field, std::string_view expected) {
    throw ProtocolError("field \"" + std::string(field) + "\" must be " + std::string(expected));
}

std::string range_text(std::int64_t min, std::int64_t max) {
    return "an integer from " + std::to_string(min) + " to " + std::to_string(max);
}

// Unsigned JSON numbers are compared as uint64 before conversion, so a value above INT64_MAX is
// refused rather than wrapped. Floats and non-numbers fail. With min -5 and max 10 and a
// non-negative max, 12 fails the first test and 3 passes both.
bool integer_in(const Json& value, std::int64_t min, std::int64_t max, std::int64_t& out) {
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(max)) return false;
        out = static_cast<std::int64_t>(u);
        return out >= min;
    }
    if (!value.is_number_integer()) return false;
    out = value.get<std::int64_t>();
    return out >= min && out <= max;
}

}  // namespace

std::string op_name(const Json& op) {
    if (!op.is_object()) throw ProtocolError("a script line must be a JSON object");
    const Json* name = find_field(op, "op");
    if (name == nullptr) throw ProtocolError("the line has no \"op\"");
    if (!name->is_string()) wrong_shape("op", "a string");
    return name->get<std::string>();
}

const Json* find_field(const Json& op, std::string_view field) {
    auto found = op.find(std::string(field));
    // The pointer refers into `op` and is valid only while that JSON value lives unchanged.
    return found == op.end() ? nullptr : &*found;
}

const Json& required_field(const Json& op, std::string_view field) {
    const Json* value = find_field(op, field);
    if (value == nullptr) throw ProtocolError("field \"" + std::string(field) + "\" is missing");
    return *value;
}

std::string string_field(const Json& op, std::string_view field) {
    const Json& value = required_field(op, field);
    if (!value.is_string()) wrong_shape(field, "a string");
    return value.get<std::string>();
}

std::optional<std::string> optional_string_field(const Json& op, std::string_view field) {
    if (find_field(op, field) == nullptr) return std::nullopt;
    // Delegating to string_field makes a present non-string field throw, not read as absent.
    return string_field(op, field);
}

std::int64_t integer_field(const Json& op, std::string_view field, std::int64_t min,
                           std::int64_t max) {
    std::int64_t out = 0;
    if (!integer_in(required_field(op, field), min, max, out))
        wrong_shape(field, range_text(min, max));
    return out;
}

std::optional<std::int64_t> optional_integer_field(const Json& op, std::string_view field,
                                                   std::int64_t min, std::int64_t max) {
    if (find_field(op, field) == nullptr) return std::nullopt;
    return integer_field(op, field, min, max);
}

std::optional<std::array<int, 2>> optional_pair_field(const Json& op, std::string_view field,
                                                      int min, int max) {
    const Json* value = find_field(op, field);
    if (value == nullptr) return std::nullopt;
    std::int64_t a = 0;
    std::int64_t b = 0;
    // The shape checks run before either element is indexed, and the `||` chain stops at the first
    // failure.
    if (!value->is_array() || value->size() != 2 || !integer_in((*value)[0], min, max, a) ||
        !integer_in((*value)[1], min, max, b)) {
        wrong_shape(field, "[a, b] with each " + range_text(min, max));
    }
    // `min` and `max` are ints, so values that passed integer_in fit the int casts exactly.
    return std::array<int, 2>{static_cast<int>(a), static_cast<int>(b)};
}

const Json* optional_array_field(const Json& op, std::string_view field) {
    const Json* value = find_field(op, field);
    // Returns the field itself for the caller to iterate, or null when it is absent.
    if (value != nullptr && !value->is_array()) wrong_shape(field, "an array");
    return value;
}

// Conversion errors are rethrown with `what` in front, e.g. "args[2] is not a value: …", so the
// answer says which value was wrong.
Variant value_of(const Json& json, std::string_view what) {
    try {
        return variant_from_json(json);
    } catch (const VariantJsonError& e) {
        throw ProtocolError(std::string(what) + " is not a value: " + e.what());
    }
}

}  // namespace tunebrix::script
