// Reading the fields of one op, each with the shape it must have; a missing
// required field or a wrong shape throws ProtocolError naming the field.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/container/variant_json.h"

namespace tunebrix::script {

// The op object itself: a JSON object with a string "op".
std::string op_name(const Json& op);

// Null when the field is absent.
const Json* find_field(const Json& op, std::string_view field);
const Json& required_field(const Json& op, std::string_view field);

std::string string_field(const Json& op, std::string_view field);
std::optional<std::string> optional_string_field(const Json& op, std::string_view field);
// A JSON integer in [min, max].
std::int64_t integer_field(const Json& op, std::string_view field, std::int64_t min,
                           std::int64_t max);
std::optional<std::int64_t> optional_integer_field(const Json& op, std::string_view field,
                                                   std::int64_t min, std::int64_t max);
// [a, b] of integers in [min, max].
std::optional<std::array<int, 2>> optional_pair_field(const Json& op, std::string_view field,
                                                      int min, int max);
// A JSON array (or nothing).
const Json* optional_array_field(const Json& op, std::string_view field);

// A value in typed or plain JSON; ProtocolError when it stands for none.
Variant value_of(const Json& json, std::string_view what);

}  // namespace tunebrix::script
