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

/// The control's events (its event interface `__TunebrixPlayer`), raised
/// synchronously on the host's thread inside the member or poll that raises
/// them; a sink may call back into the control. A Player is the sink of its
/// own control and hands the events on through its callbacks
/// (Player::on_error(), Player::on_mode_changed(), Player::on_play_finished()).
class TUNEBRIX_API PlayerEvents {
  public:
    /// A member call, the poll or the control's creation failed. Raised once per
    /// failure, inside the call that failed.
    /// @param errLong the control's code (22001 to 22011)
    /// @param errDescription the code's fixed text
    virtual void ReturnError(std::int32_t& errLong, WideString& errDescription) = 0;
    /// The player mode (get_MP3GetPlayerMode()) differs from the one the last
    /// poll saw; raised by the poll.
    virtual void PlaymodeChanged() = 0;
    /// A play ended: the poll found the engine no longer playing after a poll
    /// that found it playing, or found it ended, while the play was not paused.
    /// The poll has stopped the engine and cleared the positions before.
    virtual void PlayFinished() = 0;

  protected:
    ~PlayerEvents() = default;
};

/// The control's interface, the members of `_TunebrixPlayer` in slot order,
/// as Player::control() hands it out. Properties are get_/put_ pairs; text is
/// UTF-16; times of day are Automation dates; booleans are VariantBool.
///
/// A failing member reports through the ReturnError event (a code from 22001
/// to 22011) and returns normally; failures it does not report arrive as
/// AutomationError exceptions. Members run on the thread that made the
/// control, one at a time; the poll refreshes the polled properties every
/// 350 ms while the host's events run. Every instance shares the one engine
/// of the process (see Player).
class TUNEBRIX_API PlayerInterface {
  public:
    /// Opens an MP3 file: tests that it exists, hands it to the engine, reads
    /// its ID3v1 tag and its stream facts. Reports 22001 when any step fails
    /// (the tag texts then read "No information").
    /// @param mp3Path the file, a host path or a Windows-style one (drive
    ///        letters map through TUNEBRIX_DRIVES); replaced by what it became
    ///        through the system code page
    virtual void MP3Open(WideString& mp3Path) = 0;
    /// Pauses the play, and resumes it at the next call: the control counts
    /// the calls, not the engine's state. Does nothing with no file open;
    /// reports 22002 when the engine refuses.
    virtual void MP3Pause() = 0;
    /// Stops the play. Does nothing with no file open; reports 22004 when the
    /// engine refuses.
    virtual void MP3Stop() = 0;
    /// Moves the play that runs or waits paused; reports 22005 when the engine
    /// refuses (no play).
    /// @param sValue the position in milliseconds from the start of the file
    virtual void MP3Seek(std::int32_t& sValue) = 0;
    /// Plays the range chosen by MP3PlayLong and the start and stop
    /// properties, with the stored priority and output. Does nothing with no
    /// file open; reports 22003 when the play cannot start.
    virtual void MP3Play() = 0;
    /// Stops and closes the open file; a due poll runs between the two.
    /// Reports 22006 when the engine fails to close.
    virtual void MP3Close() = 0;
    /// The open file's sampling frequency.
    /// @return samples per second
    virtual std::int32_t get_MP3GetFrequency() = 0;
    /// The open file's bit rate.
    /// @return bits per second
    virtual std::int32_t get_MP3GetBitrate() = 0;
    /// The engine's mode at the last poll.
    /// @return -1 no engine, 0 no file, 1 file open, 2 ended, 3 playing, 4 paused
    virtual std::int16_t get_MP3GetPlayerMode() = 0;
    /// The open file's MPEG audio layer.
    /// @return 1, 2 or 3
    virtual std::int16_t get_MP3GetLayer() = 0;
    /// The play's position at the last poll.
    /// @return milliseconds from the start of the file
    virtual std::int32_t get_MP3GetCurrentPos() = 0;
    /// The open file's length.
    /// @return milliseconds
    virtual std::int32_t get_MP3GetLength() = 0;
    /// The open file's length as a time of day.
    /// @return the length in whole seconds, as a date
    virtual Date get_MP3GetTimeLength() = 0;
    /// The play's position at the last poll, as a time of day.
    /// @return the position in whole seconds, as a date
    virtual Date get_MP3GetTimePosition() = 0;
    /// The play's position at the last poll as a percentage of the length.
    /// @return 0 to 100
    virtual std::int32_t get_MP3GetSliderPosition() = 0;
    /// Whether the engine can seek in the open file.
    /// @return true when it can
    virtual VariantBool get_MP3Seekable() = 0;
    /// The open file's channel mode as text.
    /// @return "Stereo", "Joint Stereo", "Dual Channel" or "Mono"
    virtual WideString get_MP3GetStereoMode() = 0;
    /// The open file's channel mode as a number.
    /// @return 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
    virtual std::int32_t get_MP3GetStereoModeLong() = 0;
    /// Shows the about box, modal, and returns when it is closed. Where the
    /// container cannot show it (no display), nothing happens.
    virtual void ShowAboutBox() = 0;
    /// The open file's tag title, as read at MP3Open().
    /// @return the field with its padding; "No information" without a tag
    virtual WideString get_MP3Title() = 0;
    /// The open file's tag artist, as read at MP3Open().
    /// @return the field with its padding; "No information" without a tag
    virtual WideString get_MP3Interpret() = 0;
    /// The open file's tag album, as read at MP3Open().
    /// @return the field with its padding; "No information" without a tag
    virtual WideString get_MP3Album() = 0;
    /// The open file's tag year, as read at MP3Open().
    /// @return the field with its padding; "No information" without a tag
    virtual WideString get_MP3Year() = 0;
    /// The WAV file the PCMfile output writes, from the next MP3Play() on
    /// (write-only).
    /// @param New_outPath the file; empty means `C:\MP3toWAV.wav`
    virtual void put_MP3OutputPath(WideString New_outPath) = 0;
    /// The open file's tag comment, as read at MP3Open().
    /// @return the field with its padding; "No information" without a tag
    virtual WideString get_MP3Comment() = 0;
    /// Whether creation found the system output's volume control.
    /// @return true when it did
    virtual VariantBool get_MP3IsSpeakerControlAvailable() = 0;
    /// Whether creation found a peak meter on the output.
    /// @return true when it did
    virtual VariantBool get_MP3IsPeakmeterAvailable() = 0;
    /// Whether the open file had an ID3v1 tag at MP3Open().
    /// @return true when it had
    virtual VariantBool get_MP3HasTaggedInfo() = 0;
    /// The play thread's priority, taken at each MP3Play().
    /// @return an sPriority value, 0 idle to 6 time critical
    virtual std::int32_t get_MP3SetPlayerPriority() = 0;
    /// Sets the play thread's priority, stored as given.
    /// @param New_SetPlayerPriority 0 idle to 6 time critical; another value
    ///        plays at normal priority
    virtual void put_MP3SetPlayerPriority(std::int32_t New_SetPlayerPriority) = 0;
    /// Where plays go.
    /// @return an sOutput value: 0 or 1 the sound server, 2 a WAV file
    virtual std::int32_t get_MP3SetOutputDevice() = 0;
    /// Sets where the next plays go, stored as given.
    /// @param New_SetOutputDevice 0 or 1 the sound server, 2 the WAV file of
    ///        put_MP3OutputPath()
    virtual void put_MP3SetOutputDevice(std::int32_t New_SetOutputDevice) = 0;
    /// The start of the range in milliseconds (used when MP3PlayLong is true).
    /// @return milliseconds
    virtual std::int32_t get_MP3PlayStartPosition() = 0;
    /// Sets the start of the range in milliseconds.
    /// @param New_MP3PlayStartPosition milliseconds; start and stop both 0 play
    ///        the whole file
    virtual void put_MP3PlayStartPosition(std::int32_t New_MP3PlayStartPosition) = 0;
    /// The end of the range in milliseconds (used when MP3PlayLong is true).
    /// @return milliseconds
    virtual std::int32_t get_MP3PlayStopPosition() = 0;
    /// Sets the end of the range in milliseconds.
    /// @param New_MP3PlayStopPosition milliseconds; 0 plays to the end
    virtual void put_MP3PlayStopPosition(std::int32_t New_MP3PlayStopPosition) = 0;
    /// The start of the range as a time of day (used when MP3PlayLong is false).
    /// @return the start, as a date
    virtual Date get_MP3PlayStartPositionTime() = 0;
    /// Sets the start of the range as a time of day (whole seconds count).
    /// @param New_MP3PlayStartPositionTime the start, as a date
    virtual void put_MP3PlayStartPositionTime(Date New_MP3PlayStartPositionTime) = 0;
    /// The end of the range as a time of day (used when MP3PlayLong is false).
    /// @return the end, as a date
    virtual Date get_MP3PlayStopPositionTime() = 0;
    /// Sets the end of the range as a time of day (whole seconds count).
    /// @param New_MP3PlayStopPositionTime the end, as a date
    virtual void put_MP3PlayStopPositionTime(Date New_MP3PlayStopPositionTime) = 0;
    /// Which range MP3Play() uses.
    /// @return true: the millisecond positions; false: the times of day
    virtual VariantBool get_MP3PlayLong() = 0;
    /// Chooses which range MP3Play() uses.
    /// @param New_MP3PlayLong true for the millisecond positions, false for the
    ///        times of day
    virtual void put_MP3PlayLong(VariantBool New_MP3PlayLong) = 0;
    /// Sets this process's output volume per channel.
    /// @param leftChannelVolume 0 to 100; clamped in place
    /// @param rightChannelVolume 0 to 100; clamped in place
    virtual void MP3SetWaveVolume(std::int16_t& leftChannelVolume,
                                  std::int16_t& rightChannelVolume) = 0;
    /// Sets the system output's volume (the sound server's default sink).
    /// @param speakerVolume 0 to 100; clamped and scaled in place to the
    ///        mixer's scale (100 is 65536)
    virtual void MP3SetSpeakerVolume(std::int32_t& speakerVolume) = 0;
    /// The output's peak level while a play runs; reports 22008 when it
    /// cannot be read.
    /// @return 0 to 100; 0 when no play runs
    virtual std::int32_t MP3GetVolume() = 0;
    /// Asks the running MP3GetAllFiles(), or else the next one, to stop.
    virtual void MP3CancelSearch() = 0;
    /// Every file whose name ends in ".mp3" (any case) below a directory,
    /// depth first. Lets the host's events run before entering each folder;
    /// raises no report.
    /// @param startDirectory the directory, which gets a trailing backslash in place;
    ///        empty searches every drive of TUNEBRIX_DRIVES but A: and B:
    /// @return the full paths found, in the control's form (backslashes between the parts)
    virtual CollectionRef MP3GetAllFiles(WideString& startDirectory) = 0;
    /// This process's output volume, left channel, on the control's scale.
    /// @return about half the percentage MP3SetWaveVolume() set
    virtual std::int32_t get_MP3GetWaveVolumeLeft() = 0;
    /// This process's output volume, right channel, on the control's scale.
    /// @return about half the percentage MP3SetWaveVolume() set
    virtual std::int32_t get_MP3GetWaveVolumeRight() = 0;
    /// The system output's volume.
    /// @return 0 to 100; 0 when there is none to read
    virtual std::int16_t MP3GetSpeakerVolume() = 0;
    /// Blanks the five fields of a file's ID3v1 tag; reports 22010 when it
    /// cannot.
    /// @param mp3File the file; it need not be the open one
    virtual void MP3DeleteAllTags(WideString& mp3File) = 0;
    /// Writes the title field of a file's ID3v1 tag (a blank tag is added
    /// when there is none); reports 22011 when it cannot.
    /// @param mp3File the file; it need not be the open one
    /// @param title the text; cut in place to the field's 30 bytes
    virtual void MP3SetTitle(WideString& mp3File, WideString& title) = 0;
    /// Writes the artist field of a file's ID3v1 tag; reports 22011 when it
    /// cannot.
    /// @param mp3File the file; it need not be the open one
    /// @param interpret the text; cut in place to the field's 30 bytes
    virtual void MP3SetInterpret(WideString& mp3File, WideString& interpret) = 0;
    /// Writes the album field of a file's ID3v1 tag; reports 22011 when it
    /// cannot.
    /// @param mp3File the file; it need not be the open one
    /// @param album the text; cut in place to the field's 30 bytes
    virtual void MP3SetAlbum(WideString& mp3File, WideString& album) = 0;
    /// Writes the year field of a file's ID3v1 tag; reports 22011 when it
    /// cannot.
    /// @param mp3File the file; it need not be the open one
    /// @param year the text; cut in place to the field's 4 bytes
    virtual void MP3SetYear(WideString& mp3File, WideString& year) = 0;
    /// Writes the comment field of a file's ID3v1 tag; reports 22011 when it
    /// cannot.
    /// @param mp3File the file; it need not be the open one
    /// @param comment the text; cut in place to the field's 30 bytes
    virtual void MP3SetComment(WideString& mp3File, WideString& comment) = 0;

  protected:
    ~PlayerInterface() = default;
};

}  // namespace tunebrix
