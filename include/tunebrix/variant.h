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

/// A 16-bit Automation boolean: true is -1, false 0; any non-zero value counts
/// as true where one is tested.
enum class VariantBool : std::int16_t {
    False = 0,  ///< false
    True = -1,  ///< true
};
/// Whether an Automation boolean counts as true.
/// @param b the boolean
/// @return true for any non-zero value
inline bool is_true(VariantBool b) {
    return static_cast<std::int16_t>(b) != 0;
}
/// A C++ boolean as an Automation boolean.
/// @param b the boolean
/// @return VariantBool::True (-1) or VariantBool::False (0)
inline VariantBool to_variant_bool(bool b) {
    return b ? VariantBool::True : VariantBool::False;
}

/// An Automation date: days since 30 December 1899 as a double; the fraction is
/// the time of day. The control uses only the time of day, in whole seconds.
struct Date {
    double days = 0.0;  ///< days since 30 December 1899; the fraction is the time of day
    /// Dates compare by their days.
    friend auto operator<=>(const Date&, const Date&) = default;
};

class Collection;
/// A shared reference to a Collection.
using CollectionRef = std::shared_ptr<Collection>;

/// What a Variant holds, in the order of its alternatives.
enum class VariantType {
    Empty,      ///< nothing
    I2,         ///< a 16-bit integer
    I4,         ///< a 32-bit integer
    R8,         ///< a double
    Bool,       ///< a VariantBool
    Date,       ///< a Date
    Bstr,       ///< a WideString
    Collection  ///< a CollectionRef
};

/// An Automation value: empty, a 16- or 32-bit integer, a double, a boolean, a
/// date, a string or a collection. The arguments and results of
/// Player::invoke().
class TUNEBRIX_API Variant {
  public:
    /// An empty value.
    Variant() = default;
    /// A 16-bit integer (I2). @param v the value
    Variant(std::int16_t v) : value_(v) {}
    /// A 32-bit integer (I4). @param v the value
    Variant(std::int32_t v) : value_(v) {}
    /// A double (R8). @param v the value
    Variant(double v) : value_(v) {}
    /// A boolean. @param v the value
    Variant(VariantBool v) : value_(v) {}
    /// A date. @param v the value
    Variant(Date v) : value_(v) {}
    /// A string (Bstr). @param v the value
    Variant(WideString v) : value_(std::move(v)) {}
    /// A string (Bstr). @param v a NUL-terminated UTF-16 text
    Variant(const char16_t* v) : value_(WideString(v)) {}
    /// A collection. @param v the collection, shared
    Variant(CollectionRef v) : value_(std::move(v)) {}

    /// What the value holds.
    /// @return its type
    VariantType type() const { return static_cast<VariantType>(value_.index()); }
    /// Whether the value holds nothing.
    /// @return true for an empty value
    bool is_empty() const { return type() == VariantType::Empty; }

    /// Exact access.
    /// @tparam T the type held: std::int16_t, std::int32_t, double,
    ///         VariantBool, Date, WideString or CollectionRef
    /// @return the value
    /// @throws std::bad_variant_access when the value holds another type
    template <typename T>
    const T& get() const {
        return std::get<T>(value_);
    }

    /// @name Conversions as Automation coerces values
    /// Numbers convert among each other and from text ("12", " 3.5 "); empty
    /// converts to 0. A double rounds to the nearest integer, a half to the
    /// even one.
    //@{
    /// The value as a 16-bit integer.
    /// @return the rounded value
    /// @throws AutomationError TypeMismatch (text that is no number, a
    ///         collection) or Overflow (outside 16 bits)
    std::int16_t to_i2() const;
    /// The value as a 32-bit integer.
    /// @return the rounded value
    /// @throws AutomationError TypeMismatch or Overflow (outside 32 bits)
    std::int32_t to_i4() const;
    /// The value as a double.
    /// @return the value; a boolean gives -1 or 0, a date its days
    /// @throws AutomationError TypeMismatch (text that is no number, a
    ///         collection)
    double to_r8() const;
    /// The value as a boolean: "True" and "False" (also all lower or all upper
    /// case), or any number, non-zero counting as true.
    /// @return VariantBool::True or VariantBool::False
    /// @throws AutomationError TypeMismatch
    VariantBool to_bool() const;
    /// The value as a date: a time-of-day text ("hh:mm:ss") or a number of days.
    /// @return the date
    /// @throws AutomationError TypeMismatch, or Overflow for days outside the
    ///         dates Automation knows
    Date to_date() const;
    /// The value as text: numbers in decimal, booleans as "True" or "False",
    /// dates as their time of day, empty as no text.
    /// @return the text
    /// @throws AutomationError TypeMismatch for a collection
    WideString to_bstr() const;
    /// The value as a collection.
    /// @return the collection
    /// @throws AutomationError TypeMismatch for any other type
    CollectionRef to_collection() const;
    //@}

    /// Values are equal when they hold the same type and the same value (a
    /// collection: the same object).
    /// @param other the value to compare with
    /// @return true when equal
    bool operator==(const Variant& other) const = default;

  private:
    std::variant<std::monostate, std::int16_t, std::int32_t, double, VariantBool, Date, WideString,
                 CollectionRef>
        value_;
};

/// The Automation collection object: ordered, items numbered from 1. Callers
/// share it by reference (CollectionRef), so a collection handed out stays
/// valid and unchanged when its producer starts a new one. Not safe to change
/// from two threads at once.
class TUNEBRIX_API Collection {
  public:
    /// A new, empty collection.
    /// @return a reference to it
    static CollectionRef make() { return std::make_shared<Collection>(); }

    /// The number of items.
    /// @return the count
    std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
    /// An item by its number.
    /// @param index 1 to Count()
    /// @return the item
    /// @throws AutomationError InvalidProcedureCall out of range
    const Variant& Item(std::int32_t index) const;
    /// Adds an item at the end.
    /// @param item the item
    void Add(Variant item) { items_.push_back(std::move(item)); }

    /// The first item, for range-for.
    /// @return an iterator to it
    auto begin() const { return items_.begin(); }
    /// Past the last item, for range-for.
    /// @return the end iterator
    auto end() const { return items_.end(); }

  private:
    std::vector<Variant> items_;
};

}  // namespace tunebrix
