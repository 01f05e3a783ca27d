/*
 * Keeps entries in a vector in first-write order, found by linear search on the key. FromJson and
 * Load fill it through Write; ToJson and Save write it back in the same order.
 */
#include "platform/container/json_property_bag.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace tunebrix {

JsonPropertyBag JsonPropertyBag::FromJson(const Json& object) {
    if (!object.is_object()) throw VariantJsonError("a property bag is a JSON object");
    JsonPropertyBag bag;
    // Each value converts through variant_from_json, which may throw VariantJsonError.
    for (const auto& [key, value] : object.items()) bag.Write(key, variant_from_json(value));
    return bag;
}

JsonPropertyBag JsonPropertyBag::Load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    // Parsed without exceptions: a syntax error yields a discarded value, which is turned into
    // std::runtime_error next.
    Json object = Json::parse(in, nullptr, false);
    if (object.is_discarded()) throw std::runtime_error(file.string() + " is not JSON");
    return FromJson(object);
}

std::optional<Variant> JsonPropertyBag::Read(std::string_view key) {
    auto found = std::ranges::find(entries_, key, &std::pair<std::string, Variant>::first);
    if (found == entries_.end()) return std::nullopt;
    return found->second;
}

void JsonPropertyBag::Write(std::string_view key, const Variant& value) {
    auto found = std::ranges::find(entries_, key, &std::pair<std::string, Variant>::first);
    if (found != entries_.end()) {
        found->second = value;
    } else {
        entries_.emplace_back(std::string(key), value);
    }
}

Json JsonPropertyBag::ToJson() const {
    Json object = Json::object();
    for (const auto& [key, value] : entries_) object[key] = variant_to_json(value);
    return object;
}

void JsonPropertyBag::Save(const std::filesystem::path& file) const {
    std::ofstream out(file);
    out << ToJson().dump(2) << '\n';
    // Closing flushes the buffered text first, so a failed write shows in the stream state checked
    // next.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace tunebrix
