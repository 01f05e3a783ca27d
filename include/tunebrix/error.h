// The one exception the player throws: the control's code and text.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "tunebrix/export.h"

namespace tunebrix {

/// A failure the control reported, or a call it refused.
///
/// `code()` is the control's number for it (22001 "Invalid MP3 file", 53
/// "File not found", ...) and `what()` its text, unchanged.
class TUNEBRIX_API Error : public std::runtime_error {
  public:
    /// An error with the control's `code` and `text`.
    /// @param code the control's number for the failure
    /// @param text its text, returned by what()
    Error(std::int32_t code, const std::string& text) : std::runtime_error(text), code_(code) {}
    /// Destroys the error.
    ~Error() override;

    /// The control's number for the failure.
    /// @return 22001 to 22011 for the control's reports, an Automation code
    ///         (AutomationCode) for a refused call, 76 for a missing folder
    std::int32_t code() const noexcept { return code_; }

  private:
    std::int32_t code_;
};

}  // namespace tunebrix
