// What the soak test expects of the control and its engine: the engine's
// player modes as a set of modes it may be in (a play may end by itself at
// any moment), and the control's own fields as its members and poll set them.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "engine/engine_enums.h"
#include "tunebrix/variant.h"
#include "tunebrix/wide_string.h"

namespace tunebrix::soak {

struct PlayerModel {
    // The engine modes possible now.
    std::set<int> modes{kNoFile};
    bool is_open = false;
    bool is_paused = false;  // toggled by every pause, whatever the engine did
    bool ever_played = false;
    std::int32_t length_ms = 0;
    Date time_length{};
    std::int16_t polled_mode = 0;
    bool play_started_since_poll = false;  // MP3Play reached the engine
    WideString title = u"0";
    VariantBool has_tag = VariantBool::False;

    // A playing engine may have ended by itself since.
    static std::set<int> with_spontaneous_end(std::set<int> modes) {
        if (modes.contains(kPlaying)) modes.insert(kEnded);
        return modes;
    }
    // The engine was seen in `mode`: only what can follow from it stays.
    void observe(int mode) { modes = with_spontaneous_end({mode}); }

    bool surely_in(std::initializer_list<int> allowed) const {
        for (const int m : modes) {
            if (std::set<int>(allowed).count(m) == 0) return false;
        }
        return true;
    }
    bool maybe_in(std::initializer_list<int> allowed) const {
        for (const int m : modes) {
            if (std::set<int>(allowed).count(m) != 0) return true;
        }
        return false;
    }

    // Each engine mode through the transition `next`, then a possible end.
    template <typename Next>
    void step(Next next) {
        std::set<int> after;
        for (const int m : modes) after.insert(next(m));
        modes = with_spontaneous_end(after);
    }
};

}  // namespace tunebrix::soak
