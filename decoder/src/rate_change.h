// Where a stream's sample rate changes: files of different rates joined into
// one. The PCM of a play has one rate, so the stream ends at the change.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <vector>

namespace tunebrix::engine {

// How many of the frames at `frame_offsets` (the scan's index, one offset a
// frame), from the first, have the first frame's sample rate. The headers
// are read again only where a frame's size or one of a few sampled frames
// points to another rate, so that for a stream of one rate the answer costs
// a pass over the index and a few dozen small reads. (A short piece of
// another rate whose frame sizes the first rate also has, between the
// sampled frames, goes unseen.)
std::size_t frames_at_first_rate(int fd, const std::vector<off_t>& frame_offsets);

}  // namespace tunebrix::engine
