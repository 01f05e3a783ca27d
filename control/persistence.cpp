// The seven playback settings saved with the host's form. Save writes only
// what differs from its default; load stores straight into the fields (no
// range rules, no notifications) and stops at a value that does not convert.
#include "control/tunebrix_player.h"

namespace tunebrix {

namespace {

struct PersistedEntry {
    std::string_view key;
    void (*save)(const ControlState&, PropertyBag&, std::string_view key);
    void (*load)(ControlState&, const Variant& value);
};

template <auto Field>
void save_i4(const ControlState& s, PropertyBag& bag, std::string_view key) {
    if (s.*Field != 0) bag.Write(key, Variant(s.*Field));
}
template <auto Field>
void save_date(const ControlState& s, PropertyBag& bag, std::string_view key) {
    if ((s.*Field).days != 0.0) bag.Write(key, Variant(s.*Field));
}
template <auto Field>
void save_bool(const ControlState& s, PropertyBag& bag, std::string_view key) {
    if (s.*Field != VariantBool::False) bag.Write(key, Variant(s.*Field));
}

// The priority's default is 5 (Highest), every other default 0.
void save_priority(const ControlState& s, PropertyBag& bag, std::string_view key) {
    if (s.MP3SetPlayerPriority != 5) bag.Write(key, Variant(s.MP3SetPlayerPriority));
}

template <auto Field>
void load_i4(ControlState& s, const Variant& v) {
    s.*Field = v.to_i4();
}
template <auto Field>
void load_date(ControlState& s, const Variant& v) {
    s.*Field = v.to_date();
}
template <auto Field>
void load_bool(ControlState& s, const Variant& v) {
    s.*Field = v.to_bool();
}

using S = ControlState;
constexpr PersistedEntry kEntries[] = {
    {"MP3SetPlayerPriority", save_priority, load_i4<&S::MP3SetPlayerPriority>},
    {"MP3SetOutputDevice", save_i4<&S::MP3SetOutputDevice>, load_i4<&S::MP3SetOutputDevice>},
    {"MP3PlayStartPosition", save_i4<&S::MP3PlayStartPosition>, load_i4<&S::MP3PlayStartPosition>},
    {"MP3PlayStopPosition", save_i4<&S::MP3PlayStopPosition>, load_i4<&S::MP3PlayStopPosition>},
    {"MP3PlayStartPositionTime", save_date<&S::MP3PlayStartPositionTime>,
     load_date<&S::MP3PlayStartPositionTime>},
    {"MP3PlayStopPositionTime", save_date<&S::MP3PlayStopPositionTime>,
     load_date<&S::MP3PlayStopPositionTime>},
    {"MP3PlayLong", save_bool<&S::MP3PlayLong>, load_bool<&S::MP3PlayLong>},
};

// The value that stands for an absent entry: the 16-bit default.
Variant default_of(std::string_view key) {
    return Variant(static_cast<std::int16_t>(key == "MP3SetPlayerPriority" ? 5 : 0));
}

}  // namespace

void TunebrixPlayer::WriteProperties(PropertyBag& bag) {
    for (const PersistedEntry& entry : kEntries) entry.save(state_, bag, entry.key);
}

void TunebrixPlayer::ReadProperties(PropertyBag& bag) {
    for (const PersistedEntry& entry : kEntries) {
        const std::optional<Variant> stored = bag.Read(entry.key);
        entry.load(state_, stored ? *stored : default_of(entry.key));
    }
}

}  // namespace tunebrix
