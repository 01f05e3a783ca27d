// The one exception the player throws: the control's code and text.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

#include "tunebrix/export.h"

namespace tunebrix {

/// A failure the control reported, or a call it refused.
///
/// `code()` is the control's number for it (22001 "Invalid MP3 file", 53
/// "File not found", ...) and `what()` its text, unchanged. Where the player
/// could find out, `file()` names the file concerned and `reason()` says what
/// went wrong in a user's words ("the file does not exist", "the directory
/// ... is writable by every user, ...").
class TUNEBRIX_API Error : public std::runtime_error {
  public:
    /// An error with the control's `code` and `text`.
    Error(std::int32_t code, const std::string& text) : std::runtime_error(text), code_(code) {}
    /// The same, with the file concerned and why it failed.
    Error(std::int32_t code, const std::string& text, std::string file, std::string reason)
        : std::runtime_error(text),
          code_(code),
          file_(std::move(file)),
          reason_(std::move(reason)) {}
    ~Error() override;

    /// The control's number for the failure.
    std::int32_t code() const noexcept { return code_; }
    /// The file concerned, as a path of this system; empty when not known.
    const std::string& file() const noexcept { return file_; }
    /// Why it failed; empty when not known.
    const std::string& reason() const noexcept { return reason_; }

  private:
    std::int32_t code_;
    std::string file_;
    std::string reason_;
};

}  // namespace tunebrix
