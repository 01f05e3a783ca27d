/*
 * Turns the --from and --to texts into a range of milliseconds, then sets that range on the
 * control's play start and stop properties, clamped to the opened file's length. range_of works on
 * the texts alone. apply_range needs a file already open, because it reads that file's length.
 */
#include "hosts/cli/play_range.h"

#include <algorithm>
#include <string>

#include "hosts/cli/failure.h"
#include "hosts/cli/play_time.h"

namespace tunebrix::cli {

PlayRange range_of(const std::optional<std::string>& from, const std::optional<std::string>& to) {
    PlayRange range;
    if (from) range.from = parse_play_time(*from);
    if (to) range.to = parse_play_time(*to);
    // Only a range with both ends given is checked here; a range with a single end is checked
    // against the file's length in apply_range.
    if (range.from && range.to && *range.from >= *range.to)
        throw UsageError("--from must come before --to");
    return range;
}

void apply_range(PlayerInterface& player, const PlayRange& range) {
    if (player.get_MP3GetLength() <= 0) throw EmptyFileError();
    player.put_MP3PlayLong(VariantBool::True);
    if (!range.from && !range.to) {
        // Both ends 0: the control plays the whole file.
        player.put_MP3PlayStartPosition(0);
        player.put_MP3PlayStopPosition(0);
        return;
    }
    const std::int32_t length = player.get_MP3GetLength();
    // A start of 0 would keep the previous play's start; 1 ms lies in the
    // first frame.
    const std::int32_t from = std::max<std::int32_t>(range.from.value_or(1), 1);
    // With to 5000 in a file of 3000 ms, the stop becomes 3000; a from of 4000 would then meet
    // from >= to and throw RangeError.
    const std::int32_t to = std::min(range.to.value_or(length), length);
    if (from >= to) {
        throw RangeError("nothing to play from " + format_play_time(from) + " to " +
                         format_play_time(to) + " of a file of " + format_play_time(length));
    }
    player.put_MP3PlayStartPosition(from);
    player.put_MP3PlayStopPosition(to);
}

}  // namespace tunebrix::cli
