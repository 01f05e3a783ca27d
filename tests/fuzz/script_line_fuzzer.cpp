// The script host's line reader and its value conversions on arbitrary text.
//
// Each input line goes to the host as a script line; a line that would create
// a control (which could write tags into files of this machine) or block the
// loop for long is skipped. Every JSON value met is also converted to a
// variant, back to JSON and to each Automation type.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "hosts/script/script_host.h"
#include "platform/container/variant_json.h"
#include "tests/fuzz/fuzz_support.h"
#include "tunebrix/automation_error.h"

namespace tunebrix::fuzz {
namespace {

// Pump and wait take their time in these fields.
constexpr std::int64_t kLongestWaitMs = 5;

// Lines nested deeper than this are refused by the host before it reads them.
constexpr int kDeepestLookedAt = 80;

bool unsafe_to_run(const Json& json, int depth = 0) {
    if (depth > kDeepestLookedAt) return false;
    if (json.is_string()) return json.get_ref<const std::string&>() == "create";
    if (json.is_object()) {
        for (const auto& [key, value] : json.items()) {
            if ((key == "ms" || key == "timeout_ms") && value.is_number() &&
                !(value.is_number_integer() && value.get<std::int64_t>() <= kLongestWaitMs))
                return true;
            if (unsafe_to_run(value, depth + 1)) return true;
        }
    }
    if (json.is_array()) {
        for (const Json& item : json) {
            if (unsafe_to_run(item, depth + 1)) return true;
        }
    }
    return false;
}

template <typename Convert>
void convert_or_refuse(Convert convert) {
    try {
        convert();
    } catch (const AutomationError&) {
        // Type mismatch and overflow are the conversions' own answers.
    }
}

void check_conversions(const Json& json) {
    Variant value;
    try {
        value = variant_from_json(json);
    } catch (const VariantJsonError&) {
        return;
    }
    // Typed JSON stands for the same value again.
    const Json typed = variant_to_json(value);
    FUZZ_CHECK(variant_to_json(variant_from_json(typed)) == typed);
    FUZZ_CHECK(typed.dump(-1, ' ', false, Json::error_handler_t::replace).size() > 0);
    convert_or_refuse([&] { value.to_i2(); });
    convert_or_refuse([&] { value.to_i4(); });
    convert_or_refuse([&] { value.to_r8(); });
    convert_or_refuse([&] { value.to_bool(); });
    convert_or_refuse([&] { value.to_date(); });
    convert_or_refuse([&] { value.to_bstr(); });
}

void check_values_within(const Json& json, int depth = 0) {
    if (depth > 8) return;
    check_conversions(json);
    if (json.is_structured()) {
        for (const Json& item : json) check_values_within(item, depth + 1);
    }
}

}  // namespace
}  // namespace tunebrix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tunebrix;
    using namespace tunebrix::fuzz;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    script::ScriptHost host;
    std::size_t start = 0;
    while (start <= input.size()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view line = input.substr(start, end - start);
        start = end + 1;

        const Json parsed = Json::parse(line, nullptr, false);
        if (!parsed.is_discarded()) {
            check_values_within(parsed);
            if (unsafe_to_run(parsed)) continue;
        }
        const std::optional<std::string> answer = host.RunLine(line);
        if (!answer) continue;
        // Every answer is one JSON object that says whether the op went well.
        const Json reply = Json::parse(*answer, nullptr, false);
        FUZZ_CHECK(reply.is_object());
        FUZZ_CHECK(reply.contains("ok") && reply["ok"].is_boolean());
        if (!reply["ok"].get<bool>()) FUZZ_CHECK(reply.contains("error"));
    }
    return 0;
}
