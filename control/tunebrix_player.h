// TunebrixPlayer: the control object. It keeps one ControlState and answers
// the container's events (creation, new instance, load, save, resize,
// destruction), the host's calls through PlayerInterface, and the ticks of its
// poll timer. The state, properties and events are defined here; the members
// that bind a feature to the control are in members/, one file per feature
// (playback, tags, mixer, search, the about box, the engine's deployment),
// over the plain libraries of playback/, tags/, mixer/, search/, about/ and
// engine/, which know nothing of the control.
//
// Threads: everything runs on the container's thread. Only the engine's play
// thread writes PlayEndFlag, whose address the control hands to the engine.
#pragma once

#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "control/connection_point.h"
#include "control/control_state.h"
#include "engine/engine_api.h"
#include "platform/container/container.h"
#include "platform/kernel/file_system.h"
#include "platform/multimedia/mixer_multimedia.h"
#include "tunebrix/player_interface.h"

namespace tunebrix {

namespace typelib {
struct Member;
}

// What the control takes from outside itself. The real parts serve a host;
// tests put fakes in their place.
struct PlayerServices {
    Container* container = nullptr;
    // The engine to call. Left empty, the control binds the engine library in
    // the system directory when it is created.
    EngineApi* engine = nullptr;
    // Files and their attributes; left empty, the host's own.
    kernel::FileSystem* files = nullptr;
    // Volumes and the mixer; left empty, the host's sound server.
    multimedia::Multimedia* multimedia = nullptr;
};

class TunebrixPlayer final : public PlayerInterface {
  public:
    explicit TunebrixPlayer(PlayerServices services);
    TunebrixPlayer(const TunebrixPlayer&) = delete;
    TunebrixPlayer& operator=(const TunebrixPlayer&) = delete;
    ~TunebrixPlayer();

    // ---- container events, in the order the container raises them
    void Initialize();
    void InitProperties();
    void ReadProperties(PropertyBag& bag);
    void WriteProperties(PropertyBag& bag);
    void Resize();
    void Terminate();

    ConnectionPoint& connection_point() { return events_; }
    const ControlState& state() const { return state_; }
    // Why the last play failed (an errno value, or TUNEBRIX_END_SAME_FILE when
    // the WAV file would overwrite the MP3 it decodes), 0 when it did not: what
    // a host adds to the 22003 that MP3Play or the end of a play raised.
    std::int32_t LastEndError() const { return state_.LastEndError; }
    // Where the play was when it failed, in milliseconds; 0 when it did not.
    std::int32_t LastEndPosition() const { return state_.LastEndPositionMs; }
    // Where the engine's play is heard now, in milliseconds from the start of
    // the file heard (a queued file's own start once it is heard), read
    // outside the poll and without changing what the poll keeps; -1 when the
    // engine has no file or no answer.
    std::int32_t EnginePosition();
    // One tick of the poll timer.
    void Poll();
    // The engine's end notice: a descriptor that becomes readable when a play
    // ends or a queued file starts to be heard; -1 when the engine has none.
    // A host waits on it beside its own, then calls PollOnNotice().
    int EndNotice();
    // Takes the engine's notice and, when something happened, runs one poll
    // now, so that its events are raised at once instead of at the next tick.
    // Answers whether it polled.
    bool PollOnNotice();
    // Plays `mp3Path` after the current play and the files queued before it,
    // in the same output stream when it has the same format (the engine's
    // SessionQueue). False when no play runs or the file does not open. When
    // it starts to be heard, PollOnNotice() makes it the control's file (its
    // length, facts and tag) and TakeStartedFiles() names it; the play
    // finishes after the last file. MP3Stop and MP3Close clear the queue.
    bool QueueFile(const WideString& mp3Path);
    // The queued files that started to be heard since the last call, oldest first.
    std::vector<WideString> TakeStartedFiles() { return std::exchange(started_files_, {}); }
    bool poll_timer_enabled() const { return poll_timer_enabled_; }

    // ---- PlayerInterface
    void MP3Open(WideString& mp3Path) override;
    void MP3Pause() override;
    void MP3Stop() override;
    void MP3Seek(std::int32_t& sValue) override;
    void MP3Play() override;
    void MP3Close() override;
    std::int32_t get_MP3GetFrequency() override;
    std::int32_t get_MP3GetBitrate() override;
    std::int16_t get_MP3GetPlayerMode() override;
    std::int16_t get_MP3GetLayer() override;
    std::int32_t get_MP3GetCurrentPos() override;
    std::int32_t get_MP3GetLength() override;
    Date get_MP3GetTimeLength() override;
    Date get_MP3GetTimePosition() override;
    std::int32_t get_MP3GetSliderPosition() override;
    VariantBool get_MP3Seekable() override;
    WideString get_MP3GetStereoMode() override;
    std::int32_t get_MP3GetStereoModeLong() override;
    void ShowAboutBox() override;
    WideString get_MP3Title() override;
    WideString get_MP3Interpret() override;
    WideString get_MP3Album() override;
    WideString get_MP3Year() override;
    void put_MP3OutputPath(WideString New_outPath) override;
    WideString get_MP3Comment() override;
    VariantBool get_MP3IsSpeakerControlAvailable() override;
    VariantBool get_MP3IsPeakmeterAvailable() override;
    VariantBool get_MP3HasTaggedInfo() override;
    std::int32_t get_MP3SetPlayerPriority() override;
    void put_MP3SetPlayerPriority(std::int32_t New_SetPlayerPriority) override;
    std::int32_t get_MP3SetOutputDevice() override;
    void put_MP3SetOutputDevice(std::int32_t New_SetOutputDevice) override;
    std::int32_t get_MP3PlayStartPosition() override;
    void put_MP3PlayStartPosition(std::int32_t New_MP3PlayStartPosition) override;
    std::int32_t get_MP3PlayStopPosition() override;
    void put_MP3PlayStopPosition(std::int32_t New_MP3PlayStopPosition) override;
    Date get_MP3PlayStartPositionTime() override;
    void put_MP3PlayStartPositionTime(Date New_MP3PlayStartPositionTime) override;
    Date get_MP3PlayStopPositionTime() override;
    void put_MP3PlayStopPositionTime(Date New_MP3PlayStopPositionTime) override;
    VariantBool get_MP3PlayLong() override;
    void put_MP3PlayLong(VariantBool New_MP3PlayLong) override;
    void MP3SetWaveVolume(std::int16_t& leftChannelVolume,
                          std::int16_t& rightChannelVolume) override;
    void MP3SetSpeakerVolume(std::int32_t& speakerVolume) override;
    std::int32_t MP3GetVolume() override;
    void MP3CancelSearch() override;
    CollectionRef MP3GetAllFiles(WideString& startDirectory) override;
    std::int32_t get_MP3GetWaveVolumeLeft() override;
    std::int32_t get_MP3GetWaveVolumeRight() override;
    std::int16_t MP3GetSpeakerVolume() override;
    void MP3DeleteAllTags(WideString& mp3File) override;
    void MP3SetTitle(WideString& mp3File, WideString& title) override;
    void MP3SetInterpret(WideString& mp3File, WideString& interpret) override;
    void MP3SetAlbum(WideString& mp3File, WideString& album) override;
    void MP3SetYear(WideString& mp3File, WideString& year) override;
    void MP3SetComment(WideString& mp3File, WideString& comment) override;

  private:
    void PollOnce();
    // Takes the engine's notice: the queued files it says started become
    // started files, the last of them the control's file. Answers the notice
    // (0 when there is none or the engine has no notice).
    std::int32_t TakeEngineNotice();
    // The facts and the tag of the file the engine has now, as MP3Open reads them.
    void TakeFileFacts(const WideString& mp3Path);
    // The engine's reason for the end of the last play; 0 when it cannot say.
    std::int32_t EngineEndError();
    // Creation's steps: the engine image written into the system directory
    // when it has none (engine/deployment.h).
    void ExtractEngine();
    // Holds the engine file to the image the control carries (see
    // engine/engine_file.h): "" when it may be loaded, else why not.
    static std::string CheckEngineFile(const std::string& host_path);
    void OpenMixer();
    void CloseMixer();
    // The change notification every let ends with, for the let's row of the
    // type library (typelib::property_let, a name checked at compile time).
    void NotifyChanged(const typelib::Member& let);

    // The engine, or AutomationError 53 when creation found none.
    EngineApi& engine();
    kernel::FileSystem& files() { return *files_; }
    multimedia::Multimedia& multimedia() { return *multimedia_; }
    // The five tag setters: cut, write, report.
    void SetTagField(std::int16_t field_code, const WideString& mp3File, WideString& text);

    PlayerServices services_;
    Container& container_;
    std::unique_ptr<EngineApi> owned_engine_;
    EngineApi* engine_ = nullptr;
    std::deque<WideString> queued_files_;
    std::vector<WideString> started_files_;
    kernel::FileSystem* files_ = nullptr;
    multimedia::Multimedia* multimedia_ = nullptr;
    ControlState state_;
    ConnectionPoint events_;
    Container::TimerId tmeMain_ = 0;
    bool poll_timer_enabled_ = false;
};

}  // namespace tunebrix
