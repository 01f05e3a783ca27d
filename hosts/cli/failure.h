// How a subcommand fails: a ReturnError of the control (exit status 1), an
// Automation error of a call (exit status 1) or a usage error (exit status 2).
// Each is printed once, to standard error, by run_guarded.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "hosts/cli/control_host.h"

namespace tunebrix::cli {

inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
// Ended by the user with Ctrl-C, as shells count it (128 + SIGINT); a command
// that also catches SIGTERM answers InterruptFlag::exit_status().
inline constexpr int kExitInterrupted = 130;

// A ReturnError report, with the file the command was working on and, where
// the command could find it out, what went wrong in a user's words.
class ControlFailure : public std::runtime_error {
  public:
    ControlFailure(Report report, std::string file, std::string hint = {})
        : std::runtime_error(report.message),
          report_(std::move(report)),
          file_(std::move(file)),
          hint_(std::move(hint)) {}
    const Report& report() const { return report_; }
    const std::string& file() const { return file_; }
    const std::string& hint() const { return hint_; }

  private:
    Report report_;
    std::string file_;
    std::string hint_;
};

// Arguments that parse but make no sense together.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// "tunebrix: error: 22001: Invalid MP3 file: /music/a.mp3; the file does not
// exist" (file and hint left out when empty).
void print_report(const Report& report, const std::string& file, const std::string& hint = {});
void print_failure(const ControlFailure& failure);
void print_warning(const std::string& text);
void print_error(const std::string& text);

// Runs a subcommand's body and turns what it throws into a message and an
// exit status.
int run_guarded(const std::function<int()>& body);

}  // namespace tunebrix::cli
