// Automation errors: what a member returns to its caller instead of a result
// (not a ReturnError event). One code and one message, as Automation clients
// show them.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "tunebrix/export.h"

namespace tunebrix {

/// The Automation error numbers the control's calls fail with.
enum class AutomationCode : std::int32_t {
    InvalidProcedureCall = 5,    ///< an argument out of range (Collection::Item())
    Overflow = 6,                ///< a number that does not fit its target
    OutOfMemory = 7,             ///< memory ran out
    TypeMismatch = 13,           ///< a value that does not convert
    DllLoadFailed = 48,          ///< the engine library could not be loaded
    FileNotFound = 53,           ///< a file that is not there
    ObjectDoesNotSupport = 438,  ///< no member of that name or id
    ArgumentNotOptional = 449,   ///< a required argument is missing
    WrongArgumentCount = 450,    ///< too many arguments, or a put without a value
    EntryPointNotFound = 453,    ///< the engine library lacks a function
};

/// The message Automation clients show for a code.
/// @param code the code
/// @return a static text ("Type mismatch", ...); "Automation error" for a
///         value the enumeration does not name
TUNEBRIX_API const char* automation_message(AutomationCode code);

/// A failure a member returns to its caller instead of a result: one code and
/// one message. Thrown by PlayerInterface members, Variant conversions and
/// Collection::Item(); the Player turns it into Error with the same number.
class TUNEBRIX_API AutomationError : public std::runtime_error {
  public:
    /// An error with the message Automation clients show for `code`.
    /// @param code the code
    explicit AutomationError(AutomationCode code)
        : AutomationError(code, automation_message(code)) {}
    /// An error with a message of its own.
    /// @param code the code
    /// @param message the text, returned by what()
    AutomationError(AutomationCode code, const std::string& message)
        : std::runtime_error(message), code_(code) {}

    /// The code.
    /// @return the code
    AutomationCode code() const { return code_; }
    /// The code as the number Automation clients see.
    /// @return the code's value (13 for TypeMismatch, ...)
    std::int32_t number() const { return static_cast<std::int32_t>(code_); }

  private:
    AutomationCode code_;
};

}  // namespace tunebrix
