// The multimedia API's volume, mixer and auxiliary-device vocabulary, as far
// as the control's mixer members use it: result codes, flags, type constants
// and the byte layouts the control hands over.
//
// The layouts are the 32-bit ones, field for field: addresses inside them are
// 32-bit block addresses (mixer_global_memory.h), so every structure keeps the
// size the control's callers count on.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tunebrix::multimedia {

using MmResult = std::uint32_t;
// A memory block as a structure holds it (see mixer_global_memory.h).
using BlockAddress = std::uint32_t;

// Results.
inline constexpr MmResult MMSYSERR_NOERROR = 0;
inline constexpr MmResult MMSYSERR_ERROR = 1;
inline constexpr MmResult MMSYSERR_BADDEVICEID = 2;
inline constexpr MmResult MMSYSERR_INVALHANDLE = 5;
inline constexpr MmResult MMSYSERR_INVALFLAG = 10;
inline constexpr MmResult MMSYSERR_INVALPARAM = 11;
inline constexpr MmResult MIXERR_INVALLINE = 1024;
inline constexpr MmResult MIXERR_INVALCONTROL = 1025;

// How a mixer call names its mixer: a device number or an open handle, which
// the value tells apart.
inline constexpr std::uint32_t MIXER_OBJECTF_MIXER = 0x00000000;
inline constexpr std::uint32_t MIXER_OBJECTF_TYPEMASK = 0xF0000000;

// Lines by component type, one control by type.
inline constexpr std::uint32_t MIXER_GETLINEINFOF_COMPONENTTYPE = 3;
inline constexpr std::uint32_t MIXER_GETLINEINFOF_QUERYMASK = 0x0000000F;

inline constexpr std::uint32_t MIXER_GETLINECONTROLSF_ONEBYTYPE = 2;
inline constexpr std::uint32_t MIXER_GETLINECONTROLSF_QUERYMASK = 0x0000000F;

inline constexpr std::uint32_t MIXER_GETCONTROLDETAILSF_VALUE = 0;
inline constexpr std::uint32_t MIXER_SETCONTROLDETAILSF_VALUE = 0;
inline constexpr std::uint32_t MIXER_CONTROLDETAILSF_QUERYMASK = 0x0000000F;

inline constexpr std::uint32_t MIXERLINE_LINEF_ACTIVE = 0x00000001;
inline constexpr std::uint32_t MIXERLINE_LINEF_SOURCE = 0x80000000;

inline constexpr std::uint32_t MIXERLINE_COMPONENTTYPE_DST_SPEAKERS = 4;
inline constexpr std::uint32_t MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT = 0x1008;

inline constexpr std::uint32_t MIXERLINE_TARGETTYPE_WAVEOUT = 1;

inline constexpr std::uint32_t MIXERCONTROL_CONTROLTYPE_PEAKMETER = 0x10020001;
inline constexpr std::uint32_t MIXERCONTROL_CONTROLTYPE_VOLUME = 0x50030001;
inline constexpr std::uint32_t MIXERCONTROL_CONTROLF_UNIFORM = 0x00000001;

inline constexpr std::uint16_t AUXCAPS_AUXIN = 2;
inline constexpr std::uint32_t AUXCAPS_VOLUME = 0x0001;
inline constexpr std::uint32_t AUXCAPS_LRVOLUME = 0x0002;

inline constexpr std::size_t MAXPNAMELEN = 32;
inline constexpr std::size_t MIXER_SHORT_NAME_CHARS = 16;
inline constexpr std::size_t MIXER_LONG_NAME_CHARS = 64;

struct MixerLineTarget {
    std::uint32_t dwType;
    std::uint32_t dwDeviceID;
    std::uint16_t wMid;
    std::uint16_t wPid;
    std::uint32_t vDriverVersion;
    char szPname[MAXPNAMELEN];
};

struct MixerLineA {
    std::uint32_t cbStruct;
    std::uint32_t dwDestination;
    std::uint32_t dwSource;
    std::uint32_t dwLineID;
    std::uint32_t fdwLine;
    std::uint32_t dwUser;
    std::uint32_t dwComponentType;
    std::uint32_t cChannels;
    std::uint32_t cConnections;
    std::uint32_t cControls;
    char szShortName[MIXER_SHORT_NAME_CHARS];
    char szName[MIXER_LONG_NAME_CHARS];
    MixerLineTarget Target;
};

struct MixerLineControlsA {
    std::uint32_t cbStruct;
    std::uint32_t dwLineID;
    std::uint32_t dwControlType;  // or the control's identifier, for ONEBYID
    std::uint32_t cControls;
    std::uint32_t cbmxctrl;
    BlockAddress pamxctrl;
};

// A mixer control as the control keeps it: the published fields up to the
// name, the bounds as signed minimum and maximum, and eleven reserved words,
// which makes it one word longer than the published form.
struct MixerControlRecord {
    std::uint32_t cbStruct;
    std::uint32_t dwControlID;
    std::uint32_t dwControlType;
    std::uint32_t fdwControl;
    std::uint32_t cMultipleItems;
    char szShortName[MIXER_SHORT_NAME_CHARS];
    char szName[MIXER_LONG_NAME_CHARS];
    std::int32_t lMinimum;
    std::int32_t lMaximum;
    std::uint32_t dwReserved[11];
};

struct MixerControlDetails {
    std::uint32_t cbStruct;
    std::uint32_t dwControlID;
    std::uint32_t cChannels;
    std::uint32_t cMultipleItems;
    std::uint32_t cbDetails;
    BlockAddress paDetails;
};

// The 46-byte form of the auxiliary device's capabilities: the published
// fields without the reserved word, packed on 16 bits.
#pragma pack(push, 2)
struct AuxCapsA {
    std::uint16_t wMid;
    std::uint16_t wPid;
    std::uint32_t vDriverVersion;
    char szPname[MAXPNAMELEN];
    std::uint16_t wTechnology;
    std::uint32_t dwSupport;
};
#pragma pack(pop)

static_assert(sizeof(MixerLineA) == 168);
static_assert(offsetof(MixerLineA, dwLineID) == 12);
static_assert(offsetof(MixerLineA, dwComponentType) == 24);
static_assert(offsetof(MixerLineA, cControls) == 36);
static_assert(offsetof(MixerLineA, szShortName) == 40);
static_assert(offsetof(MixerLineA, szName) == 56);
static_assert(offsetof(MixerLineA, Target) == 120);
static_assert(offsetof(MixerLineA, Target.szPname) == 136);

static_assert(sizeof(MixerLineControlsA) == 24);
static_assert(offsetof(MixerLineControlsA, dwControlType) == 8);
static_assert(offsetof(MixerLineControlsA, cbmxctrl) == 16);
static_assert(offsetof(MixerLineControlsA, pamxctrl) == 20);

static_assert(sizeof(MixerControlRecord) == 152);
static_assert(offsetof(MixerControlRecord, dwControlID) == 4);
static_assert(offsetof(MixerControlRecord, szShortName) == 20);
static_assert(offsetof(MixerControlRecord, szName) == 36);
static_assert(offsetof(MixerControlRecord, lMinimum) == 100);
static_assert(offsetof(MixerControlRecord, lMaximum) == 104);
static_assert(offsetof(MixerControlRecord, dwReserved) == 108);

static_assert(sizeof(MixerControlDetails) == 24);
static_assert(offsetof(MixerControlDetails, cMultipleItems) == 12);
static_assert(offsetof(MixerControlDetails, cbDetails) == 16);
static_assert(offsetof(MixerControlDetails, paDetails) == 20);

static_assert(sizeof(AuxCapsA) == 46);
static_assert(offsetof(AuxCapsA, vDriverVersion) == 4);
static_assert(offsetof(AuxCapsA, szPname) == 8);
static_assert(offsetof(AuxCapsA, wTechnology) == 40);
static_assert(offsetof(AuxCapsA, dwSupport) == 42);

}  // namespace tunebrix::multimedia
