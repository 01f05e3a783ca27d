// A property bag kept in memory, in the order its entries were first written,
// that reads from and writes to typed JSON ({"key": V, ...}, see
// variant_json.h), in memory or in a file. The headless container saves and
// loads controls with it.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/container/container.h"
#include "platform/container/variant_json.h"

namespace tunebrix {

class JsonPropertyBag final : public PropertyBag {
  public:
    JsonPropertyBag() = default;

    // From a JSON object of typed or plain values; throws VariantJsonError.
    static JsonPropertyBag FromJson(const Json& object);
    // From a file holding such an object; throws std::runtime_error when the
    // file cannot be read or is not JSON, VariantJsonError for a bad value.
    static JsonPropertyBag Load(const std::filesystem::path& file);

    std::optional<Variant> Read(std::string_view key) override;
    // A key written again keeps its place and takes the new value.
    void Write(std::string_view key, const Variant& value) override;

    // Typed values, in order.
    Json ToJson() const;
    // Throws std::runtime_error when the file cannot be written.
    void Save(const std::filesystem::path& file) const;

    const std::vector<std::pair<std::string, Variant>>& entries() const { return entries_; }

  private:
    std::vector<std::pair<std::string, Variant>> entries_;
};

}  // namespace tunebrix
