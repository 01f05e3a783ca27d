/*
 * Implements ControlHost: the constructor sites the control with the host as its event sink,
 * ReturnError collects reports in the order they come, and PlayFinished and PlaymodeChanged are
 * passed to whatever handlers the command set. open, check_created and throw_if_reported each take
 * all waiting reports and turn the first into a ControlFailure, so no report is raised twice and
 * later ones are dropped.
 */
#include "hosts/cli/control_host.h"

#include "control/error_table.h"
#include "hosts/cli/failure.h"
#include "hosts/reasons/failure_reasons.h"

namespace tunebrix::cli {

ControlHost::ControlHost() {
    site_.Create(this);
}

void ControlHost::open(const std::string& path) {
    WideString wide = widen_file_name(path);
    control().MP3Open(wide);
    auto reports = take_reports();
    if (reports.empty()) return;
    // Only an invalid-file report adds why the path could not be read; any other report carries no
    // hint.
    const bool not_opened = reports.front().code == errors::kInvalidFile.code;
    throw ControlFailure(reports.front(), path,
                         not_opened ? hosts::ReadProblem(path) : std::string());
}

bool ControlHost::queue(const std::string& path) {
    return control().QueueFile(widen_file_name(path));
}

void ControlHost::check_created() {
    auto reports = take_reports();
    if (reports.empty()) return;
    // Creation fails over the engine library: name it and say why.
    const auto problem = hosts::CreationProblem();
    // When the engine library's problem is not known, the report is raised naming no file.
    if (!problem) throw ControlFailure(reports.front(), {});
    throw ControlFailure(reports.front(), problem->file, problem->reason);
}

std::vector<Report> ControlHost::take_reports() {
    // std::exchange hands back the reports and leaves the list empty for the next ones.
    return std::exchange(reports_, {});
}

void ControlHost::throw_if_reported(const std::string& file) {
    auto reports = take_reports();
    if (!reports.empty()) throw ControlFailure(reports.front(), file);
}

void ControlHost::ReturnError(std::int32_t& errLong, WideString& errDescription) {
    reports_.push_back({errLong, narrow_utf8(errDescription)});
}

void ControlHost::PlaymodeChanged() {
    if (on_mode_) on_mode_();
}

void ControlHost::PlayFinished() {
    if (on_finished_) on_finished_();
}

}  // namespace tunebrix::cli
