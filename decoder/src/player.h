// The one player of the process: the open file, the output settings and the
// current play session, behind the answers of the flat functions.
//
// Not thread-safe by itself: the flat functions serialise every call.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "decoder/src/end_notice.h"
#include "decoder/src/mpeg_file.h"
#include "decoder/src/play_session.h"
#include "decoder/src/thread_priority.h"

namespace tunebrix::engine {

class Player {
  public:
    Player();
    ~Player();

    std::int32_t open(const char* ansi_path);
    std::int32_t play(std::int32_t start_ms, std::int32_t stop_ms, std::int16_t* end_flag);
    std::int32_t stop();
    std::int32_t pause(std::int32_t resume);
    std::int32_t close();
    std::int32_t seek(std::int32_t position_ms);
    std::int32_t seekable() const;
    std::int32_t length() const;
    std::int32_t current_position();
    std::int32_t frequency() const;
    std::int32_t bitrate() const;
    std::int32_t layer() const;
    std::int32_t stereo_mode() const;
    std::int32_t mode() const { return mode_; }
    std::int32_t end_error() const;
    std::int32_t set_priority(std::int32_t windows_priority);
    std::int32_t set_output_device(std::int32_t device, const char* ansi_path);
    std::int32_t end_notice() const { return notice_.fd(); }
    std::int32_t take_notice() { return notice_.take(); }
    // Plays the MPEG file at `ansi_path` after the current play, or after the
    // next play while a file is open and stopped (and after what is queued
    // already); 1 when queued, 0 without a file or when it does not open.
    std::int32_t queue(const char* ansi_path);

  private:
    enum class Output { sound_server, wave_file };

    struct OpenedOutput {
        std::unique_ptr<multimedia::PlaybackStream> stream;
        int error = 0;  // why there is no stream
    };
    OpenedOutput open_output() const;
    // The file the listener hears (or the player's file without a play).
    std::shared_ptr<MpegFile> current_file() const;
    // Ends the session, if any; the flag's byte goes to 0 unless playback had
    // ended by itself.
    void end_session();
    void write_flag(unsigned char value);
    std::uint64_t sample_of(std::uint32_t ms) const;
    std::uint64_t start_sample_of(std::uint32_t ms) const;
    static std::int32_t ms_of(const MpegFile& file, std::uint64_t sample);

    std::atomic<std::int32_t> mode_ = kNoFile;
    EndNotice notice_;
    std::shared_ptr<MpegFile> file_;                // shared with the play thread
    std::deque<std::shared_ptr<MpegFile>> queued_;  // for the next play
    std::unique_ptr<PlaySession> session_;
    std::uint32_t start_ms_ = 0;
    std::uint64_t position_sample_ = 0;  // while no session runs
    std::int16_t* end_flag_ = nullptr;
    bool ever_played_ = false;
    // Why the last play ended, once its session is gone (see end_error()).
    std::int32_t end_error_ = 0;
    ThreadPriority priority_;
    Output output_ = Output::sound_server;
    std::string wave_path_;  // ANSI, as handed over
    bool wave_path_too_long_ = false;
};

}  // namespace tunebrix::engine
