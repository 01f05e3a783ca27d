#include "hosts/cli/failure.h"

#include <unistd.h>

#include <iostream>

#include "hosts/cli/terminal.h"
#include "tunebrix/automation_error.h"

namespace tunebrix::cli {

namespace {

void PrintLabelled(std::string_view label, Colour colour, const std::string& text) {
    std::cerr << "tunebrix: " << Coloured(STDERR_FILENO, colour, label) << ": " << text << '\n';
}

}  // namespace

void PrintReport(const Report& report, const std::string& file, const std::string& hint) {
    std::string text = std::to_string(report.code) + ": " + report.message;
    if (!file.empty()) text += ": " + printable_file_name(file);
    if (!hint.empty()) text += "; " + hint;
    PrintLabelled("error", Colour::Red, text);
}

void PrintFailure(const ControlFailure& failure) {
    PrintReport(failure.report(), failure.file(), failure.hint());
}

void PrintWarning(const std::string& text) {
    PrintLabelled("warning", Colour::Yellow, text);
}

void PrintError(const std::string& text) {
    PrintLabelled("error", Colour::Red, text);
}

int RunGuarded(const std::function<int()>& body) {
    try {
        return body();
    } catch (const ControlFailure& e) {
        PrintFailure(e);
        return kExitFailure;
    } catch (const UsageError& e) {
        PrintError(e.what());
        return kExitUsage;
    } catch (const AutomationError& e) {
        PrintError("Automation error " + std::to_string(e.number()) + ": " + e.what());
        return kExitFailure;
    } catch (const std::exception& e) {
        PrintError(e.what());
        return kExitFailure;
    }
}

}  // namespace tunebrix::cli
