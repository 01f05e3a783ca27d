// The type library of the control: one table of every member of the default
// interface, the events and the enumerations. The dispatch table, the check of
// the C++ interface's order and the script host's "typelib" answer all derive
// from it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace tunebrix::typelib {

enum class Kind { Method, PropGet, PropPut };
enum class Type { None, I2, I4, Bstr, Bool, Date, Collection, SPriority, SOutput };

struct Param {
    std::string_view name;
    Type type = Type::None;
    bool by_ref = false;
    bool optional = false;
};

struct Member {
    int slot = 0;  // 1-based, in the order of the interface
    std::string_view name;
    Kind kind = Kind::Method;
    std::int32_t id = 0;
    std::array<Param, 2> params{};
    int param_count = 0;
    Type result = Type::None;
    // Saved with the host's form (on the let of a property): written only when
    // it differs from `persisted_default`, which also stands for an absent entry.
    bool persisted = false;
    std::int16_t persisted_default = 0;

    std::span<const Param> parameters() const {
        return std::span<const Param>(params.data(), static_cast<std::size_t>(param_count));
    }
};

struct EnumValue {
    std::string_view name;
    std::int32_t value;
};

struct Enumeration {
    std::string_view name;
    std::span<const EnumValue> values;
};

inline constexpr std::string_view kLibraryName = "TunebrixControl";
inline constexpr int kMajorVersion = 1;
inline constexpr int kMinorVersion = 0;
inline constexpr std::int32_t kLocale = 0x409;
inline constexpr std::string_view kClassName = "TunebrixPlayer";
inline constexpr std::string_view kDefaultInterface = "_TunebrixPlayer";
inline constexpr std::string_view kEventInterface = "__TunebrixPlayer";

namespace detail {

inline constexpr std::array<EnumValue, 7> kPriorityValues = {{{"Idle", 0},
                                                              {"Lowest", 1},
                                                              {"BelowNormal", 2},
                                                              {"Normal", 3},
                                                              {"AboveNormal", 4},
                                                              {"Highest", 5},
                                                              {"TimeCritical", 6}}};
inline constexpr std::array<EnumValue, 3> kOutputValues = {
    {{"WaveMapper", 0}, {"DirectSound", 1}, {"PCMfile", 2}}};
inline constexpr std::array<Enumeration, 2> kEnumerations = {
    {{"sPriority", kPriorityValues}, {"sOutput", kOutputValues}}};

// The value of `value_name` in the enumeration `enum_name`; a name that is not
// there fails to compile.
consteval std::int32_t enum_value(std::string_view enum_name, std::string_view value_name) {
    for (const Enumeration& e : kEnumerations) {
        if (e.name != enum_name) continue;
        for (const EnumValue& v : e.values) {
            if (v.name == value_name) return v.value;
        }
    }
    throw "no such enumeration value";
}

inline constexpr Member method(int slot, std::string_view name, std::int32_t id,
                               Type result = Type::None) {
    return Member{slot, name, Kind::Method, id, {}, 0, result};
}
inline constexpr Member method(int slot, std::string_view name, std::int32_t id, Param a,
                               Type result = Type::None) {
    return Member{slot, name, Kind::Method, id, {a, Param{}}, 1, result};
}
inline constexpr Member method(int slot, std::string_view name, std::int32_t id, Param a, Param b) {
    return Member{slot, name, Kind::Method, id, {a, b}, 2, Type::None};
}
inline constexpr Member get(int slot, std::string_view name, std::int32_t id, Type result) {
    return Member{slot, name, Kind::PropGet, id, {}, 0, result};
}
// A put takes its value by value, under the parameter name the interface
// gives it (`New_` and the property's name, some of them shortened).
inline constexpr Member put(int slot, std::string_view name, std::int32_t id,
                            std::string_view value_name, Type value) {
    return Member{slot, name,      Kind::PropPut, id, {Param{value_name, value}, Param{}},
                  1,    Type::None};
}
inline constexpr Param by_ref(std::string_view name, Type type) {
    return Param{name, type, true, false};
}
inline constexpr Member persisted(Member let, std::int32_t default_value = 0) {
    let.persisted = true;
    let.persisted_default = static_cast<std::int16_t>(default_value);
    return let;
}

inline constexpr std::array kPlayerMembers = {
    method(1, "MP3Open", 0x6003001E, by_ref("mp3Path", Type::Bstr)),
    method(2, "MP3Pause", 0x6003001F),
    method(3, "MP3Stop", 0x60030020),
    method(4, "MP3Seek", 0x60030021, by_ref("sValue", Type::I4)),
    method(5, "MP3Play", 0x60030022),
    method(6, "MP3Close", 0x60030023),
    get(7, "MP3GetFrequency", 0x6803001D, Type::I4),
    get(8, "MP3GetBitrate", 0x6803001C, Type::I4),
    get(9, "MP3GetPlayerMode", 0x6803001B, Type::I2),
    get(10, "MP3GetLayer", 0x6803001A, Type::I2),
    get(11, "MP3GetCurrentPos", 0x68030019, Type::I4),
    get(12, "MP3GetLength", 0x68030018, Type::I4),
    get(13, "MP3GetTimeLength", 0x68030017, Type::Date),
    get(14, "MP3GetTimePosition", 0x68030016, Type::Date),
    get(15, "MP3GetSliderPosition", 0x68030015, Type::I4),
    get(16, "MP3Seekable", 0x68030014, Type::Bool),
    get(17, "MP3GetStereoMode", 0x68030013, Type::Bstr),
    get(18, "MP3GetStereoModeLong", 0x68030012, Type::I4),
    method(19, "ShowAboutBox", 0x60030027),
    get(20, "MP3Title", 0x68030011, Type::Bstr),
    get(21, "MP3Interpret", 0x68030010, Type::Bstr),
    get(22, "MP3Album", 0x6803000F, Type::Bstr),
    get(23, "MP3Year", 0x6803000E, Type::Bstr),
    put(24, "MP3OutputPath", 0x6803000D, "New_outPath", Type::Bstr),
    get(25, "MP3Comment", 0x6803000C, Type::Bstr),
    get(26, "MP3IsSpeakerControlAvailable", 0x6803000B, Type::Bool),
    get(27, "MP3IsPeakmeterAvailable", 0x6803000A, Type::Bool),
    get(28, "MP3HasTaggedInfo", 0x68030009, Type::Bool),
    get(29, "MP3SetPlayerPriority", 0x68030008, Type::SPriority),
    persisted(put(30, "MP3SetPlayerPriority", 0x68030008, "New_SetPlayerPriority", Type::SPriority),
              enum_value("sPriority", "Highest")),
    get(31, "MP3SetOutputDevice", 0x68030007, Type::SOutput),
    persisted(put(32, "MP3SetOutputDevice", 0x68030007, "New_SetOutputDevice", Type::SOutput),
              enum_value("sOutput", "WaveMapper")),
    get(33, "MP3PlayStartPosition", 0x68030006, Type::I4),
    persisted(put(34, "MP3PlayStartPosition", 0x68030006, "New_MP3PlayStartPosition", Type::I4)),
    get(35, "MP3PlayStopPosition", 0x68030005, Type::I4),
    persisted(put(36, "MP3PlayStopPosition", 0x68030005, "New_MP3PlayStopPosition", Type::I4)),
    get(37, "MP3PlayStartPositionTime", 0x68030004, Type::Date),
    persisted(put(38, "MP3PlayStartPositionTime", 0x68030004, "New_MP3PlayStartPositionTime",
                  Type::Date)),
    get(39, "MP3PlayStopPositionTime", 0x68030003, Type::Date),
    persisted(
        put(40, "MP3PlayStopPositionTime", 0x68030003, "New_MP3PlayStopPositionTime", Type::Date)),
    get(41, "MP3PlayLong", 0x68030002, Type::Bool),
    persisted(put(42, "MP3PlayLong", 0x68030002, "New_MP3PlayLong", Type::Bool)),
    method(43, "MP3SetWaveVolume", 0x6003002E, by_ref("leftChannelVolume", Type::I2),
           by_ref("rightChannelVolume", Type::I2)),
    method(44, "MP3SetSpeakerVolume", 0x60030031, by_ref("speakerVolume", Type::I4)),
    method(45, "MP3GetVolume", 0x60030032, Type::I4),
    method(46, "MP3CancelSearch", 0x60030038),
    method(47, "MP3GetAllFiles", 0x60030039, Param{"startDirectory", Type::Bstr, true, true},
           Type::Collection),
    get(48, "MP3GetWaveVolumeLeft", 0x68030001, Type::I4),
    get(49, "MP3GetWaveVolumeRight", 0x68030000, Type::I4),
    method(50, "MP3GetSpeakerVolume", 0x6003003C, Type::I2),
    method(51, "MP3DeleteAllTags", 0x6003003D, by_ref("mp3File", Type::Bstr)),
    method(52, "MP3SetTitle", 0x6003003E, by_ref("mp3File", Type::Bstr),
           by_ref("title", Type::Bstr)),
    method(53, "MP3SetInterpret", 0x6003003F, by_ref("mp3File", Type::Bstr),
           by_ref("interpret", Type::Bstr)),
    method(54, "MP3SetAlbum", 0x60030040, by_ref("mp3File", Type::Bstr),
           by_ref("album", Type::Bstr)),
    method(55, "MP3SetYear", 0x60030041, by_ref("mp3File", Type::Bstr), by_ref("year", Type::Bstr)),
    method(56, "MP3SetComment", 0x60030042, by_ref("mp3File", Type::Bstr),
           by_ref("comment", Type::Bstr)),
};
static_assert(kPlayerMembers.size() == 56);

inline constexpr std::array kEventMembers = {
    method(1, "ReturnError", 1, by_ref("errLong", Type::I4), by_ref("errDescription", Type::Bstr)),
    method(2, "PlaymodeChanged", 2),
    method(3, "PlayFinished", 3),
};

}  // namespace detail

// The 56 members of _TunebrixPlayer, in slot order.
inline constexpr std::span<const Member> player_members() {
    return detail::kPlayerMembers;
}
// The three events of __TunebrixPlayer, in slot order.
inline constexpr std::span<const Member> event_members() {
    return detail::kEventMembers;
}
inline constexpr std::span<const Enumeration> enumerations() {
    return detail::kEnumerations;
}
using detail::enum_value;

// The let of a property, or the method, named exactly `name`; a name that is
// not there fails to compile (a property-change notification or a persisted
// entry cannot name a member that does not exist).
consteval const Member& member_named(std::string_view name, Kind kind) {
    for (const Member& m : detail::kPlayerMembers) {
        if (m.name == name && m.kind == kind) return m;
    }
    throw "no such member";
}
consteval const Member& property_let(std::string_view name) {
    return member_named(name, Kind::PropPut);
}

// Case-insensitive lookup of a member id by name; 0 when unknown.
std::int32_t id_of_name(std::string_view name);
// The member with that id and kind, or nullptr.
const Member* find_member(std::int32_t id, Kind kind);
// Any member with that id (the get when a property has both), or nullptr.
const Member* find_member(std::int32_t id);

std::string_view to_string(Kind kind);
std::string_view to_string(Type type);

}  // namespace tunebrix::typelib
