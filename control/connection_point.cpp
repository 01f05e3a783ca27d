/*
 * Keeps the connected sinks in connection order, each under a cookie that counts up from 1. Each
 * event is raised by calling every sink in a copy of that list, in order.
 */
#include "control/connection_point.h"

#include <algorithm>

namespace tunebrix {

std::uint32_t ConnectionPoint::Advise(PlayerEvents& sink) {
    sinks_.emplace_back(next_cookie_, &sink);
    return next_cookie_++;
}

void ConnectionPoint::Unadvise(std::uint32_t cookie) {
    // Removes every entry with this cookie; an unknown cookie changes nothing.
    std::erase_if(sinks_, [cookie](const auto& entry) { return entry.first == cookie; });
}

void ConnectionPoint::RaiseReturnError(const ErrorReport& report) {
    for (const auto& [cookie, sink] : snapshot()) {
        std::int32_t errLong = report.code;
        WideString errDescription(report.message);
        sink->ReturnError(errLong, errDescription);
    }
}

void ConnectionPoint::RaisePlaymodeChanged() {
    for (const auto& [cookie, sink] : snapshot()) sink->PlaymodeChanged();
}

void ConnectionPoint::RaisePlayFinished() {
    for (const auto& [cookie, sink] : snapshot()) sink->PlayFinished();
}

}  // namespace tunebrix
