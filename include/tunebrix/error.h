// The one exception the player throws: the control's code and text, and what
// the player found out about the failure.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

#include "tunebrix/export.h"

namespace tunebrix {

/// What kind of failure an Error is, for a program to branch on.
enum class ErrorKind {
    /// Nothing more is known than the control's code and text.
    other,
    /// The file does not exist.
    not_found,
    /// The file is there and readable but holds no MPEG audio that plays
    /// (it is empty, or something else).
    not_an_mp3,
    /// The file cannot be read: no permission, a directory, a name the code
    /// page cannot carry, a path too long, too many files open.
    cannot_read,
    /// The output of a play (a WAV file) cannot be written: the disk is full,
    /// no permission, or it would overwrite the MP3 it decodes.
    cannot_write_output,
    /// No sound server answered when a play started.
    no_sound_server,
    /// The sound server went away while a file played.
    sound_server_lost,
    /// The engine library could not be loaded or used.
    engine_unavailable,
};

/// A failure the control reported, or a call it refused.
///
/// `code()` is the control's number for it (22001 "Invalid MP3 file", 53
/// "File not found", ...) and `what()` its text, unchanged. `kind()`,
/// `file()` and `reason()` add what the player found out about it.
class TUNEBRIX_API Error : public std::runtime_error {
  public:
    /// An error with the control's `code` and `text`, of kind `other`.
    /// @param code the control's number for the failure
    /// @param text its text, returned by what()
    Error(std::int32_t code, const std::string& text) : std::runtime_error(text), code_(code) {}
    /// An error with the control's `code` and `text` and what is known of it.
    /// @param code the control's number for the failure
    /// @param text its text, returned by what()
    /// @param kind what kind of failure it is
    /// @param file the file concerned, or ""
    /// @param reason why it happened in words, or ""
    Error(std::int32_t code, const std::string& text, ErrorKind kind, std::string file,
          std::string reason)
        : std::runtime_error(text),
          code_(code),
          kind_(kind),
          file_(std::move(file)),
          reason_(std::move(reason)) {}
    /// Destroys the error.
    ~Error() override;

    /// The control's number for the failure.
    /// @return 22001 to 22011 for the control's reports, an Automation code
    ///         (AutomationCode) for a refused call, 76 for a missing folder
    std::int32_t code() const noexcept { return code_; }
    /// What kind of failure this is.
    /// @return ErrorKind::other when the player knows nothing more
    ErrorKind kind() const noexcept { return kind_; }
    /// The file the failure concerns, as the player was given it.
    /// @return the path, or "" when no file is concerned or it is not known
    const std::string& file() const noexcept { return file_; }
    /// Why the failure happened, in the system's words ("the file does not
    /// exist", "the sound server went away at 0:03", "No space left on
    /// device").
    /// @return the reason, or "" when none is known
    const std::string& reason() const noexcept { return reason_; }

  private:
    std::int32_t code_;
    ErrorKind kind_ = ErrorKind::other;
    std::string file_;
    std::string reason_;
};

}  // namespace tunebrix
