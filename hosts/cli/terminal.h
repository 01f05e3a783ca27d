// What the command takes from the terminal: whether to colour (only on a
// terminal, never with NO_COLOR set), single key presses without echo, and
// Ctrl-C as a request to stop rather than a kill.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/container/headless_message_loop.h"

namespace tunebrix::cli {

enum class Colour { Red, Yellow, Green, Dim };

bool is_terminal(int fd);
// Colours on `fd` only when it is a terminal and NO_COLOR is unset or empty.
bool colour_wanted(int fd);
// `text` wrapped in the colour's escape codes when colour_wanted(fd).
std::string coloured(int fd, Colour colour, std::string_view text);

enum class Key { Space, Left, Right, Quit, Other };

// Standard input in non-canonical mode without echo for as long as it lives,
// when standard input is a terminal; Ctrl-C still raises SIGINT.
class KeyReader {
  public:
    KeyReader();
    ~KeyReader();
    KeyReader(const KeyReader&) = delete;
    KeyReader& operator=(const KeyReader&) = delete;

    // Whether keys are read at all (standard input is a terminal).
    bool active() const { return saved_ != nullptr; }
    // Whether a key waits to be read.
    bool pending() const;
    // The next key pressed, if any, without waiting.
    std::optional<Key> poll();

  private:
    struct Saved;
    Saved* saved_ = nullptr;
};

// Catches SIGINT for as long as it lives (and SIGTERM when asked): the first
// Ctrl-C only sets a flag the command looks at; the previous handling comes
// back afterwards.
class InterruptFlag {
  public:
    // `also_terminate`: SIGTERM too, for a command that must leave its output
    // complete however it is stopped.
    explicit InterruptFlag(bool also_terminate = false);
    ~InterruptFlag();
    InterruptFlag(const InterruptFlag&) = delete;
    InterruptFlag& operator=(const InterruptFlag&) = delete;

    bool raised() const;
    // The exit status of a command the flag stopped, as shells count it:
    // 128 + the signal (130 for Ctrl-C, 143 for SIGTERM).
    int exit_status() const;
    // Also wakes `loop` when Ctrl-C comes, whichever thread takes the signal;
    // nullptr wakes nothing. The loop must outlive the flag or be unset.
    void wake_on_raise(HeadlessMessageLoop* loop);
};

}  // namespace tunebrix::cli
