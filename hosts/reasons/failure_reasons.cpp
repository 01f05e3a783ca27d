/*
 * Hands hosts the text of the shared facade reasons and the engine library's last load problem, so
 * every host words a failure alike.
 */
#include "hosts/reasons/failure_reasons.h"

#include "facade/reasons/end_problem.h"

namespace tunebrix::hosts {

std::string ReadProblem(const std::string& host_path) {
    return reasons::ReadProblem(host_path).text;
}

std::string EndProblem(std::int32_t end_error, std::int32_t position_ms) {
    return reasons::EndProblem(end_error, position_ms).text;
}

std::optional<EngineLoadProblem> CreationProblem() {
    return LastEngineLoadProblem();
}

}  // namespace tunebrix::hosts
