/*
 * Converts a Variant to the type an Automation caller asks for. Every numeric target goes through
 * to_r8, which reads text as a number, so to_i2 and to_i4 round a parsed string the same way as a
 * stored double. A Collection converts only to a collection and fails with TypeMismatch for any
 * other target.
 */
#include "tunebrix/variant.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "platform/automation/date_time.h"
#include "platform/automation/numeric.h"
#include "tunebrix/automation_error.h"

namespace tunebrix {

namespace {

// Text to a number as Automation reads it: surrounding blanks allowed,
// anything else a type mismatch.
double parse_number(const WideString& text) {
    const std::string utf8 = narrow_utf8(text);
    const char* begin = utf8.c_str();
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(begin, &end);
    // strtod itself skips leading white space and accepts forms such as hexadecimal or "inf"; only
    // spaces may follow the number.
    if (end == begin) throw AutomationError(AutomationCode::TypeMismatch);
    while (*end == ' ') ++end;
    // When strtod reports ERANGE, the text counts as a type mismatch, not an overflow.
    if (*end != '\0' || errno == ERANGE) throw AutomationError(AutomationCode::TypeMismatch);
    return value;
}

}  // namespace

double Variant::to_r8() const {
    switch (type()) {
        case VariantType::Empty:
            return 0.0;
        case VariantType::I2:
            return get<std::int16_t>();
        case VariantType::I4:
            return get<std::int32_t>();
        case VariantType::R8:
            return get<double>();
        case VariantType::Bool:
            return static_cast<std::int16_t>(get<VariantBool>());
        case VariantType::Date:
            return get<Date>().days;
        case VariantType::Bstr:
            return parse_number(get<WideString>());
        case VariantType::Collection:
            break;
    }
    // Collections and any type value not listed above reach this throw.
    throw AutomationError(AutomationCode::TypeMismatch);
}

std::int16_t Variant::to_i2() const {
    return round_to_i16(to_r8());
}

std::int32_t Variant::to_i4() const {
    return round_to_i32(to_r8());
}

VariantBool Variant::to_bool() const {
    if (type() == VariantType::Bstr) {
        const std::string text = narrow_utf8(get<WideString>());
        // Only these three spellings of each word are recognised. Other text goes through to_r8,
        // so "1" is true and "yes" is a type mismatch.
        if (text == "True" || text == "true" || text == "TRUE") return VariantBool::True;
        if (text == "False" || text == "false" || text == "FALSE") return VariantBool::False;
    }
    return to_variant_bool(to_r8() != 0.0);
}

Date Variant::to_date() const {
    if (type() == VariantType::Bstr) {
        // Time text is tried first. Text that is not a time falls through to to_r8 and is taken as
        // a number of days.
        if (auto time = parse_time_of_day(narrow_utf8(get<WideString>()))) return *time;
    }
    const double days = to_r8();
    // The upper limit admits the whole last second of 31 December 9999 but nothing from the next
    // second on.
    if (days < kFirstDate || days >= kLastDate + 1.0 / 86400.0) {
        throw AutomationError(AutomationCode::Overflow);
    }
    return Date{days};
}

WideString Variant::to_bstr() const {
    switch (type()) {
        case VariantType::Empty:
            return WideString();
        case VariantType::I2:
            return widen_utf8(std::to_string(get<std::int16_t>()));
        case VariantType::I4:
            return widen_utf8(std::to_string(get<std::int32_t>()));
        case VariantType::R8: {
            char text[32];
            std::snprintf(text, sizeof text, "%.15g", get<double>());
            return widen_utf8(text);
        }
        case VariantType::Bool:
            return is_true(get<VariantBool>()) ? u"True" : u"False";
        case VariantType::Date:
            // Only the time of day is written, so the day of a date is lost in the conversion to
            // text.
            return widen_utf8(format_time_of_day(get<Date>()));
        case VariantType::Bstr:
            return get<WideString>();
        case VariantType::Collection:
            break;
    }
    throw AutomationError(AutomationCode::TypeMismatch);
}

CollectionRef Variant::to_collection() const {
    if (type() != VariantType::Collection) throw AutomationError(AutomationCode::TypeMismatch);
    return get<CollectionRef>();
}

const Variant& Collection::Item(std::int32_t index) const {
    // Indices are 1-based: 1 is the first item, and both 0 and Count() + 1 fail.
    if (index < 1 || index > Count()) throw AutomationError(AutomationCode::InvalidProcedureCall);
    return items_[static_cast<std::size_t>(index - 1)];
}

}  // namespace tunebrix
