// Automation values: booleans, dates, the variant and the collection object.
#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "tunebrix/export.h"
#include "tunebrix/wide_string.h"

namespace tunebrix {

// A 16-bit Automation boolean: true is -1, false 0; any non-zero value counts
// as true where one is tested.
enum class VariantBool : std::int16_t { False = 0, True = -1 };
inline bool is_true(VariantBool b) {
    return static_cast<std::int16_t>(b) != 0;
}
inline VariantBool to_variant_bool(bool b) {
    return b ? VariantBool::True : VariantBool::False;
}

// An Automation date: days since 30 December 1899 as a double; the fraction is
// the time of day.
struct Date {
    double days = 0.0;
    friend auto operator<=>(const Date&, const Date&) = default;
};

class Collection;
using CollectionRef = std::shared_ptr<Collection>;

enum class VariantType { Empty, I2, I4, R8, Bool, Date, Bstr, Collection };

class TUNEBRIX_API Variant {
  public:
    Variant() = default;
    Variant(std::int16_t v) : value_(v) {}
    Variant(std::int32_t v) : value_(v) {}
    Variant(double v) : value_(v) {}
    Variant(VariantBool v) : value_(v) {}
    Variant(Date v) : value_(v) {}
    Variant(WideString v) : value_(std::move(v)) {}
    Variant(const char16_t* v) : value_(WideString(v)) {}
    Variant(CollectionRef v) : value_(std::move(v)) {}

    VariantType type() const { return static_cast<VariantType>(value_.index()); }
    bool is_empty() const { return type() == VariantType::Empty; }

    // Exact access; the type must match.
    template <typename T>
    const T& get() const {
        return std::get<T>(value_);
    }

    // Conversions as Automation coerces values; they throw AutomationError
    // (type mismatch, overflow).
    std::int16_t to_i2() const;
    std::int32_t to_i4() const;
    double to_r8() const;
    VariantBool to_bool() const;
    Date to_date() const;
    WideString to_bstr() const;
    CollectionRef to_collection() const;

    bool operator==(const Variant& other) const = default;

  private:
    std::variant<std::monostate, std::int16_t, std::int32_t, double, VariantBool, Date, WideString,
                 CollectionRef>
        value_;
};

// The Automation collection object: ordered, items numbered from 1. Callers
// share it by reference (CollectionRef), so a collection handed out stays
// valid and unchanged when its producer starts a new one.
class TUNEBRIX_API Collection {
  public:
    static CollectionRef make() { return std::make_shared<Collection>(); }

    std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
    // 1-based; throws AutomationError (invalid procedure call) out of range.
    const Variant& Item(std::int32_t index) const;
    void Add(Variant item) { items_.push_back(std::move(item)); }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

  private:
    std::vector<Variant> items_;
};

}  // namespace tunebrix
