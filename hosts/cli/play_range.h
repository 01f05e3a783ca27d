// The part of a file that play and convert ask for, set on the control as a
// range in milliseconds before MP3Play.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "tunebrix/player_interface.h"

namespace tunebrix::cli {

struct PlayRange {
    std::optional<std::int32_t> from;
    std::optional<std::int32_t> to;
};

class RangeError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The opened file holds less than a millisecond of audio: the control starts
// no play for it, so no end would ever come.
class EmptyFileError : public RangeError {
  public:
    EmptyFileError()
        : RangeError("nothing to play: the file holds less than a millisecond of audio") {}
};

// The range of --from and --to as given (texts already checked as play
// times); UsageError when the start is not before the end.
PlayRange range_of(const std::optional<std::string>& from, const std::optional<std::string>& to);

// Sets the play range properties for the opened file: the whole file when
// neither end is given, else from `from` (the start, 1 ms, by default) to
// `to` (the end by default). RangeError when the range holds nothing of it,
// EmptyFileError when the file holds nothing to play.
void apply_range(PlayerInterface& player, const PlayRange& range);

}  // namespace tunebrix::cli
