/*
 * Handles the command's dealings with the terminal: colour codes that appear only on a terminal
 * without NO_COLOR, a KeyReader that switches standard input to raw key presses for its lifetime,
 * and an InterruptFlag that turns SIGINT, and SIGTERM on request, into a flag. The flag and the
 * loop to wake are file-wide atomics, because the signal handler can reach nothing else.
 * Constructing an InterruptFlag resets the flag and installs the handler; its destructor restores
 * the handlers it replaced.
 */
#include "hosts/cli/terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace tunebrix::cli {

bool is_terminal(int fd) {
    return isatty(fd) == 1;
}

bool colour_wanted(int fd) {
    const char* no_colour = std::getenv("NO_COLOR");
    // A NO_COLOR set to the empty string still allows colour.
    if (no_colour != nullptr && *no_colour != '\0') return false;
    return is_terminal(fd);
}

std::string coloured(int fd, Colour colour, std::string_view text) {
    if (!colour_wanted(fd)) return std::string(text);
    const char* code = "";
    switch (colour) {
        case Colour::Red:
            code = "\033[1;31m";
            break;
        case Colour::Yellow:
            code = "\033[1;33m";
            break;
        case Colour::Green:
            code = "\033[32m";
            break;
        case Colour::Dim:
            code = "\033[2m";
            break;
    }
    return code + std::string(text) + "\033[0m";
}

// Kept behind a pointer so the header needs no termios.h; its settings are what the destructor
// restores.
struct KeyReader::Saved {
    termios settings;
};

KeyReader::KeyReader() {
    if (!is_terminal(STDIN_FILENO)) return;
    termios settings{};
    if (tcgetattr(STDIN_FILENO, &settings) != 0) return;
    saved_ = new Saved{settings};
    // Without ICANON, keys arrive without waiting for Enter. ISIG is left on, so Ctrl-C still
    // raises SIGINT. VMIN and VTIME of 0 make read return at once with whatever is there.
    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &settings);
}

KeyReader::~KeyReader() {
    if (saved_ == nullptr) return;
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_->settings);
    delete saved_;
}

bool KeyReader::pending() const {
    if (saved_ == nullptr) return false;
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    return ::poll(&ready, 1, 0) == 1;
}

std::optional<Key> KeyReader::poll() {
    if (!pending()) return std::nullopt;
    unsigned char bytes[8];
    // One read takes a whole escape sequence, so an arrow key's three bytes make a single key; any
    // bytes after the first key are dropped.
    const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n <= 0) return std::nullopt;
    // Arrow keys come as ESC [ C and ESC [ D.
    if (n >= 3 && bytes[0] == 0x1B && bytes[1] == '[') {
        if (bytes[2] == 'C') return Key::Right;
        if (bytes[2] == 'D') return Key::Left;
        return Key::Other;
    }
    switch (bytes[0]) {
        case ' ':
            return Key::Space;
        case 'q':
        case 'Q':
            return Key::Quit;
        default:
            return Key::Other;
    }
}

namespace {

// The signal that raised the flag; 0 while none has. Atomic rather than
// volatile: a batch's worker threads read it while any thread takes the signal.
std::atomic<int> interrupted = 0;
static_assert(std::atomic<int>::is_always_lock_free, "read and set in a signal handler");
std::atomic<HeadlessMessageLoop*> loop_to_wake = nullptr;
struct sigaction previous_interrupt;
struct sigaction previous_terminate;
bool terminate_caught = false;

extern "C" void note_interrupt(int signal) {
    // Wake may change errno, and the interrupted thread may be about to read errno.
    const int saved_errno = errno;
    int none = 0;
    // Only the first signal is kept: Ctrl-C followed by SIGTERM still exits with 130.
    interrupted.compare_exchange_strong(none, signal);
    if (HeadlessMessageLoop* loop = loop_to_wake.load()) loop->Wake();
    errno = saved_errno;
}

}  // namespace

InterruptFlag::InterruptFlag(bool also_terminate) {
    interrupted = 0;
    struct sigaction action {};
    action.sa_handler = note_interrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous_interrupt);
    terminate_caught = also_terminate;
    if (also_terminate) sigaction(SIGTERM, &action, &previous_terminate);
}

InterruptFlag::~InterruptFlag() {
    sigaction(SIGINT, &previous_interrupt, nullptr);
    if (terminate_caught) sigaction(SIGTERM, &previous_terminate, nullptr);
    loop_to_wake = nullptr;
}

void InterruptFlag::wake_on_raise(HeadlessMessageLoop* loop) {
    loop_to_wake = loop;
}

bool InterruptFlag::raised() const {
    return interrupted != 0;
}

int InterruptFlag::exit_status() const {
    const int signal = interrupted;
    // A command that no signal stopped reports as Ctrl-C: 128 + 2 = 130.
    return 128 + (signal != 0 ? signal : SIGINT);
}

}  // namespace tunebrix::cli
