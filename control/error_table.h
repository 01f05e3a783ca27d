// The reports a failing operation raises through ReturnError: one code and one
// fixed message each.
#pragma once

#include <cstdint>
#include <string_view>

namespace tunebrix {

// code is the number a host receives through ReturnError. message is fixed UTF-16 text, and views
// of string literals stay valid for the whole run.
struct ErrorReport {
    std::int32_t code;
    std::u16string_view message;
};

namespace errors {
inline constexpr ErrorReport kInvalidFile{22001, u"Invalid MP3 file"};
inline constexpr ErrorReport kPauseFailed{22002, u"Method Pause failed"};
inline constexpr ErrorReport kCannotPlay{22003, u"Can not play MP3 file"};
inline constexpr ErrorReport kStopFailed{22004, u"Method Stop failed"};
inline constexpr ErrorReport kSeekFailed{22005, u"Method Seek failed"};
inline constexpr ErrorReport kCloseFailed{22006, u"Method Close failed"};
// Creation and destruction failures share code 22007; only the message tells them apart.
inline constexpr ErrorReport kCreationFailed{22007, u"Error extracting/loading Tunebrix.dll"};
inline constexpr ErrorReport kDestructionFailed{22007, u"Error loading Tunebrix.dll"};
// Raised by MP3GetVolume whenever reading the level fails, whether the reading comes back empty or
// throws.
inline constexpr ErrorReport kNoSpeakerControl{22008, u"Unable to get speaker control"};
inline constexpr ErrorReport kCannotCreateEngine{22009, u"Unable to create Tunebrix.dll"};
inline constexpr ErrorReport kCannotDeleteTags{22010, u"Unable to delete tags"};
inline constexpr ErrorReport kCannotSetTag{22011, u"Unable to set tag"};
}  // namespace errors

}  // namespace tunebrix
