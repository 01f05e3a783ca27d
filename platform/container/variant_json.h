// Automation values as typed JSON, the form in which hosts, scripts and saved
// property bags write them:
//
//   {"i2": n}  {"i4": n}  {"r8": x}  {"bool": b}  {"date": x}  {"bstr": "text"}
//   {"empty": null}  {"collection": [V, ...]} (written only)
//   {"time": "hh:nn:ss"} (read only: the date of that time of day)
//
// Plain JSON reads too: an integer is i4, any other number r8, a string bstr,
// true/false bool. Text is UTF-8 in JSON and UTF-16 in the variant.
#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "tunebrix/variant.h"

namespace tunebrix {

using Json = nlohmann::ordered_json;

// A JSON value that does not stand for a variant.
class VariantJsonError : public std::invalid_argument {
  public:
    using std::invalid_argument::invalid_argument;
};

// Typed or plain JSON to a variant; throws VariantJsonError.
Variant variant_from_json(const Json& json);
// Always typed.
Json variant_to_json(const Variant& value);

}  // namespace tunebrix
