// Automation errors: what a member returns to its caller instead of a result
// (not a ReturnError event). One code and one message, as Automation clients
// show them.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "tunebrix/export.h"

namespace tunebrix {

enum class AutomationCode : std::int32_t {
    InvalidProcedureCall = 5,
    Overflow = 6,
    OutOfMemory = 7,
    TypeMismatch = 13,
    DllLoadFailed = 48,
    FileNotFound = 53,
    ObjectDoesNotSupport = 438,
    ArgumentNotOptional = 449,
    WrongArgumentCount = 450,
    EntryPointNotFound = 453,
};

// The message Automation clients show for a code.
TUNEBRIX_API const char* automation_message(AutomationCode code);

class TUNEBRIX_API AutomationError : public std::runtime_error {
  public:
    explicit AutomationError(AutomationCode code)
        : AutomationError(code, automation_message(code)) {}
    AutomationError(AutomationCode code, const std::string& message)
        : std::runtime_error(message), code_(code) {}

    AutomationCode code() const { return code_; }
    std::int32_t number() const { return static_cast<std::int32_t>(code_); }

  private:
    AutomationCode code_;
};

}  // namespace tunebrix
