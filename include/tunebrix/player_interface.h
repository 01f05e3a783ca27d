// The control's C++ interface: the members of _TunebrixPlayer in slot order,
// so that a vtable call and a dispatch call reach the same member (a test
// checks the order against the type library). Properties are get_/put_ pairs.
// Failures a member does not report through ReturnError arrive as
// AutomationError exceptions.
//
// Every member runs on the host's thread. Events reach the sinks connected
// through connection_point() synchronously, on that thread.
#pragma once

#include <cstdint>

#include "tunebrix/export.h"
#include "tunebrix/variant.h"

namespace tunebrix {

// The event interface __TunebrixPlayer. A sink may call back into the control.
class TUNEBRIX_API PlayerEvents {
  public:
    virtual void ReturnError(std::int32_t& errLong, WideString& errDescription) = 0;
    virtual void PlaymodeChanged() = 0;
    virtual void PlayFinished() = 0;

  protected:
    ~PlayerEvents() = default;
};

class TUNEBRIX_API PlayerInterface {
  public:
    virtual void MP3Open(WideString& mp3Path) = 0;
    virtual void MP3Pause() = 0;
    virtual void MP3Stop() = 0;
    virtual void MP3Seek(std::int32_t& sValue) = 0;
    virtual void MP3Play() = 0;
    virtual void MP3Close() = 0;
    virtual std::int32_t get_MP3GetFrequency() = 0;
    virtual std::int32_t get_MP3GetBitrate() = 0;
    virtual std::int16_t get_MP3GetPlayerMode() = 0;
    virtual std::int16_t get_MP3GetLayer() = 0;
    virtual std::int32_t get_MP3GetCurrentPos() = 0;
    virtual std::int32_t get_MP3GetLength() = 0;
    virtual Date get_MP3GetTimeLength() = 0;
    virtual Date get_MP3GetTimePosition() = 0;
    virtual std::int32_t get_MP3GetSliderPosition() = 0;
    virtual VariantBool get_MP3Seekable() = 0;
    virtual WideString get_MP3GetStereoMode() = 0;
    virtual std::int32_t get_MP3GetStereoModeLong() = 0;
    virtual void ShowAboutBox() = 0;
    virtual WideString get_MP3Title() = 0;
    virtual WideString get_MP3Interpret() = 0;
    virtual WideString get_MP3Album() = 0;
    virtual WideString get_MP3Year() = 0;
    virtual void put_MP3OutputPath(WideString New_outPath) = 0;
    virtual WideString get_MP3Comment() = 0;
    virtual VariantBool get_MP3IsSpeakerControlAvailable() = 0;
    virtual VariantBool get_MP3IsPeakmeterAvailable() = 0;
    virtual VariantBool get_MP3HasTaggedInfo() = 0;
    virtual std::int32_t get_MP3SetPlayerPriority() = 0;
    virtual void put_MP3SetPlayerPriority(std::int32_t New_SetPlayerPriority) = 0;
    virtual std::int32_t get_MP3SetOutputDevice() = 0;
    virtual void put_MP3SetOutputDevice(std::int32_t New_SetOutputDevice) = 0;
    virtual std::int32_t get_MP3PlayStartPosition() = 0;
    virtual void put_MP3PlayStartPosition(std::int32_t New_MP3PlayStartPosition) = 0;
    virtual std::int32_t get_MP3PlayStopPosition() = 0;
    virtual void put_MP3PlayStopPosition(std::int32_t New_MP3PlayStopPosition) = 0;
    virtual Date get_MP3PlayStartPositionTime() = 0;
    virtual void put_MP3PlayStartPositionTime(Date New_MP3PlayStartPositionTime) = 0;
    virtual Date get_MP3PlayStopPositionTime() = 0;
    virtual void put_MP3PlayStopPositionTime(Date New_MP3PlayStopPositionTime) = 0;
    virtual VariantBool get_MP3PlayLong() = 0;
    virtual void put_MP3PlayLong(VariantBool New_MP3PlayLong) = 0;
    virtual void MP3SetWaveVolume(std::int16_t& leftChannelVolume,
                                  std::int16_t& rightChannelVolume) = 0;
    virtual void MP3SetSpeakerVolume(std::int32_t& speakerVolume) = 0;
    virtual std::int32_t MP3GetVolume() = 0;
    virtual void MP3CancelSearch() = 0;
    virtual CollectionRef MP3GetAllFiles(WideString& startDirectory) = 0;
    virtual std::int32_t get_MP3GetWaveVolumeLeft() = 0;
    virtual std::int32_t get_MP3GetWaveVolumeRight() = 0;
    virtual std::int16_t MP3GetSpeakerVolume() = 0;
    virtual void MP3DeleteAllTags(WideString& mp3File) = 0;
    virtual void MP3SetTitle(WideString& mp3File, WideString& title) = 0;
    virtual void MP3SetInterpret(WideString& mp3File, WideString& interpret) = 0;
    virtual void MP3SetAlbum(WideString& mp3File, WideString& album) = 0;
    virtual void MP3SetYear(WideString& mp3File, WideString& year) = 0;
    virtual void MP3SetComment(WideString& mp3File, WideString& comment) = 0;

  protected:
    ~PlayerInterface() = default;
};

}  // namespace tunebrix
