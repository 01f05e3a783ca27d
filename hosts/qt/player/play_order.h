// The order the queue plays in, shared by the window's buttons and the media
// keys: what repeats at the end of a file (nothing, the file itself, or the
// whole queue) and whether the next file is picked at random.
#pragma once

#include <QString>
#include <optional>

namespace tunebrix::qt {

enum class Loop { kNone, kTrack, kPlaylist };

struct PlayOrder {
    Loop loop = Loop::kNone;
    bool shuffle = false;

    // Next and Previous wrap around the queue whenever something repeats.
    bool wraps() const { return loop != Loop::kNone; }
};

// The names clients and the kept queue use ("None", "Track", "Playlist").
inline QString LoopName(Loop loop) {
    switch (loop) {
        case Loop::kTrack:
            return "Track";
        case Loop::kPlaylist:
            return "Playlist";
        case Loop::kNone:
            break;
    }
    return "None";
}

inline std::optional<Loop> LoopFromName(const QString& name) {
    for (Loop loop : {Loop::kNone, Loop::kTrack, Loop::kPlaylist})
        if (LoopName(loop) == name) return loop;
    return std::nullopt;
}

// What the repeat button steps to on a click: off, the queue, this file.
inline Loop NextLoop(Loop loop) {
    switch (loop) {
        case Loop::kNone:
            return Loop::kPlaylist;
        case Loop::kPlaylist:
            return Loop::kTrack;
        case Loop::kTrack:
            break;
    }
    return Loop::kNone;
}

}  // namespace tunebrix::qt
