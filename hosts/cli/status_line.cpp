/*
 * Draws a status line on standard error that redraws in place, together with the text pieces shown
 * on it: a progress bar and a spinner frame.
 */
#include "hosts/cli/status_line.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "hosts/cli/terminal.h"

namespace tunebrix::cli {

std::string progress_bar(std::int32_t percent, int width) {
    // With percent 45 and width 20, 45 × 20 / 100 gives 9 '#' cells and 11 '-' cells.
    const int filled = std::clamp(percent, 0, 100) * width / 100;
    return "[" + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(width - filled), '-') + "]";
}

std::string_view spinner_frame(std::int64_t step) {
    static constexpr std::array<std::string_view, 4> kFrames = {"|", "/", "-", "\\"};
    return kFrames[static_cast<std::size_t>(step % 4)];
}

// Off a terminal, live_ is false and both show and clear do nothing.
StatusLine::StatusLine() : live_(is_terminal(STDERR_FILENO)) {}

// Wipes a line that is still shown, so that later output starts at column one.
StatusLine::~StatusLine() {
    clear();
}

void StatusLine::show(const std::string& text) {
    if (!live_) return;
    // Carriage return, the text, then erase what a longer line left behind.
    std::fprintf(stderr, "\r%s\033[K", text.c_str());
    std::fflush(stderr);
    shown_ = true;
}

void StatusLine::clear() {
    if (!live_ || !shown_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    shown_ = false;
}

}  // namespace tunebrix::cli
