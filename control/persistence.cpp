// The playback settings saved with the host's form: the lets the type library
// marks persisted, with its defaults. Save writes only what differs from the
// default; load stores straight into the fields (no range rules, no
// notifications) and stops at a value that does not convert.
#include <iterator>

#include "control/tunebrix_player.h"
#include "control/type_library.h"

namespace tunebrix {

namespace {

using typelib::Member;

struct PersistedEntry {
    const Member* let;
    void (*save)(const ControlState&, PropertyBag&, const Member& let);
    void (*load)(ControlState&, const Variant& value);
};

template <auto Field>
void save_i4(const ControlState& s, PropertyBag& bag, const Member& let) {
    if (s.*Field != let.persisted_default) bag.Write(let.name, Variant(s.*Field));
}
template <auto Field>
void save_date(const ControlState& s, PropertyBag& bag, const Member& let) {
    if ((s.*Field).days != let.persisted_default) bag.Write(let.name, Variant(s.*Field));
}
template <auto Field>
void save_bool(const ControlState& s, PropertyBag& bag, const Member& let) {
    if (static_cast<std::int16_t>(s.*Field) != let.persisted_default) {
        bag.Write(let.name, Variant(s.*Field));
    }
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

template <auto Field>
consteval PersistedEntry i4_entry(std::string_view name) {
    return {&typelib::property_let(name), save_i4<Field>, load_i4<Field>};
}
template <auto Field>
consteval PersistedEntry date_entry(std::string_view name) {
    return {&typelib::property_let(name), save_date<Field>, load_date<Field>};
}
template <auto Field>
consteval PersistedEntry bool_entry(std::string_view name) {
    return {&typelib::property_let(name), save_bool<Field>, load_bool<Field>};
}

// Where each persisted property lives in the state, in the type library's order.
using S = ControlState;
constexpr PersistedEntry kEntries[] = {
    i4_entry<&S::MP3SetPlayerPriority>("MP3SetPlayerPriority"),
    i4_entry<&S::MP3SetOutputDevice>("MP3SetOutputDevice"),
    i4_entry<&S::MP3PlayStartPosition>("MP3PlayStartPosition"),
    i4_entry<&S::MP3PlayStopPosition>("MP3PlayStopPosition"),
    date_entry<&S::MP3PlayStartPositionTime>("MP3PlayStartPositionTime"),
    date_entry<&S::MP3PlayStopPositionTime>("MP3PlayStopPositionTime"),
    bool_entry<&S::MP3PlayLong>("MP3PlayLong"),
};

consteval bool entries_are_the_persisted_rows() {
    std::size_t next = 0;
    for (const Member& m : typelib::player_members()) {
        if (!m.persisted) continue;
        if (next == std::size(kEntries) || kEntries[next].let != &m) return false;
        ++next;
    }
    return next == std::size(kEntries);
}
static_assert(entries_are_the_persisted_rows(),
              "one entry per persisted row of the type library, in its order");

}  // namespace

void TunebrixPlayer::WriteProperties(PropertyBag& bag) {
    for (const PersistedEntry& entry : kEntries) entry.save(state_, bag, *entry.let);
}

void TunebrixPlayer::ReadProperties(PropertyBag& bag) {
    // An absent entry reads as the 16-bit default.
    for (const PersistedEntry& entry : kEntries) {
        const std::optional<Variant> stored = bag.Read(entry.let->name);
        entry.load(state_, stored ? *stored : Variant(entry.let->persisted_default));
    }
}

}  // namespace tunebrix
