/*
 * Converts between automation variants and typed JSON. Reading dispatches an object on its single
 * key and a plain scalar on its JSON type. Writing always produces a one-key object, and
 * collections are written recursively. Every rejected input goes through fail, which throws
 * VariantJsonError with a shortened dump of the whole input.
 */
#include "platform/container/variant_json.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/automation/date_time.h"

namespace tunebrix {

namespace {

[[noreturn]] void fail(const std::string& why, const Json& json) {
    // Enough of the value to find it again, however long it is.
    constexpr std::size_t kShown = 80;
    // The replace handler lets strings with invalid UTF-8 still be dumped instead of raising a
    // second exception. The dump is compact and is cut at 80 characters, followed by "...".
    std::string shown = json.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (shown.size() > kShown) shown = shown.substr(0, kShown) + "...";
    throw VariantJsonError(why + ": " + shown);
}

// A float such as 3.0 is rejected even though its value is whole. Non-negative integers may be
// held as unsigned, and they need only the upper bound: {"i2": 40000} fails because 40000 > 32767.
template <typename Int>
Int integer_of(const Json& number, const Json& whole) {
    if (!number.is_number_integer()) fail("expected an integer", whole);
    if (number.is_number_unsigned()) {
        const auto value = number.get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<Int>::max()))
            fail("integer out of range", whole);
        return static_cast<Int>(value);
    }
    const auto value = number.get<std::int64_t>();
    if (value < std::numeric_limits<Int>::min() || value > std::numeric_limits<Int>::max())
        fail("integer out of range", whole);
    return static_cast<Int>(value);
}

// Integers are accepted as well, so {"r8": 2} gives 2.0.
double real_of(const Json& number, const Json& whole) {
    if (!number.is_number()) fail("expected a number", whole);
    return number.get<double>();
}

Variant typed_from_json(const Json& json) {
    // An empty object fails here, and so does an object with two keys.
    if (json.size() != 1) fail("a typed value has exactly one key", json);
    const std::string& type = json.begin().key();
    const Json& value = json.begin().value();
    if (type == "i2") return Variant(integer_of<std::int16_t>(value, json));
    if (type == "i4") return Variant(integer_of<std::int32_t>(value, json));
    if (type == "r8") return Variant(real_of(value, json));
    if (type == "date") return Variant(Date{real_of(value, json)});
    if (type == "bool") {
        if (!value.is_boolean()) fail("expected true or false", json);
        return Variant(to_variant_bool(value.get<bool>()));
    }
    if (type == "bstr") {
        if (!value.is_string()) fail("expected a string", json);
        return Variant(widen_utf8(value.get<std::string>()));
    }
    if (type == "empty") {
        if (!value.is_null()) fail("expected null", json);
        return Variant();
    }
    if (type == "time") {
        if (!value.is_string()) fail("expected \"hh:nn:ss\"", json);
        const std::optional<Date> date = parse_time_of_day(value.get<std::string>());
        if (!date) fail("not a time of day", json);
        return Variant(*date);
    }
    // A collection can be written but not read, so it gets its own message rather than "unknown
    // value type".
    if (type == "collection") fail("a collection cannot be passed in", json);
    fail("unknown value type", json);
}

}  // namespace

// A bare integer must fit i4: 40000 reads, but 3000000000 fails as out of range. Bare null, arrays
// and discarded values fail, whereas {"empty": null} gives an empty variant.
Variant variant_from_json(const Json& json) {
    switch (json.type()) {
        case Json::value_t::object:
            return typed_from_json(json);
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return Variant(integer_of<std::int32_t>(json, json));
        case Json::value_t::number_float:
            return Variant(json.get<double>());
        case Json::value_t::string:
            return Variant(widen_utf8(json.get<std::string>()));
        case Json::value_t::boolean:
            return Variant(to_variant_bool(json.get<bool>()));
        default:
            fail("not a value", json);
    }
}

Json variant_to_json(const Variant& value) {
    switch (value.type()) {
        case VariantType::Empty:
            return Json{{"empty", nullptr}};
        case VariantType::I2:
            return Json{{"i2", value.get<std::int16_t>()}};
        case VariantType::I4:
            return Json{{"i4", value.get<std::int32_t>()}};
        case VariantType::R8:
            return Json{{"r8", value.get<double>()}};
        case VariantType::Bool:
            return Json{{"bool", is_true(value.get<VariantBool>())}};
        case VariantType::Date:
            // A date is written as its day count, the same number that {"date": x} reads back.
            return Json{{"date", value.get<Date>().days}};
        case VariantType::Bstr:
            return Json{{"bstr", narrow_utf8(value.get<WideString>())}};
        case VariantType::Collection: {
            Json items = Json::array();
            // A null collection reference is written as an empty array.
            if (const CollectionRef& collection = value.get<CollectionRef>()) {
                for (const Variant& item : *collection) items.push_back(variant_to_json(item));
            }
            return Json{{"collection", std::move(items)}};
        }
    }
    // This is reached only for a type value the switch does not name, which is written as empty.
    return Json{{"empty", nullptr}};
}

}  // namespace tunebrix
