/*
 * Prints errors and warnings to standard error as "tunebrix: label: text", the label coloured for
 * STDERR_FILENO, and run_guarded turns what a command body throws into a printed message and an
 * exit status.
 */
#include "hosts/cli/failure.h"

#include <unistd.h>

#include <iostream>

#include "hosts/cli/terminal.h"
#include "tunebrix/automation_error.h"

namespace tunebrix::cli {

namespace {

void print_labelled(std::string_view label, Colour colour, const std::string& text) {
    std::cerr << "tunebrix: " << coloured(STDERR_FILENO, colour, label) << ": " << text << '\n';
}

}  // namespace

// Builds "code: message", then ": file" and "; hint" when they are given; code 5 with message "X"
// and no file or hint prints "5: X".
void print_report(const Report& report, const std::string& file, const std::string& hint) {
    std::string text = std::to_string(report.code) + ": " + report.message;
    if (!file.empty()) text += ": " + printable_file_name(file);
    if (!hint.empty()) text += "; " + hint;
    print_labelled("error", Colour::Red, text);
}

void print_failure(const ControlFailure& failure) {
    print_report(failure.report(), failure.file(), failure.hint());
}

void print_warning(const std::string& text) {
    print_labelled("warning", Colour::Yellow, text);
}

void print_error(const std::string& text) {
    print_labelled("error", Colour::Red, text);
}

// The catches are tried in order, so the specific failure types come before the catch-all
// std::exception; a usage error gives kExitUsage and every other caught failure kExitFailure.
int run_guarded(const std::function<int()>& body) {
    try {
        return body();
    } catch (const ControlFailure& e) {
        print_failure(e);
        return kExitFailure;
    } catch (const UsageError& e) {
        print_error(e.what());
        return kExitUsage;
    } catch (const AutomationError& e) {
        print_error("Automation error " + std::to_string(e.number()) + ": " + e.what());
        return kExitFailure;
    } catch (const std::exception& e) {
        print_error(e.what());
        return kExitFailure;
    }
}

}  // namespace tunebrix::cli
