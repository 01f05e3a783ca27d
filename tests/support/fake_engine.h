// A scripted engine for unit tests of the control: it keeps the player modes
// as the engine library does (it runs the engine's mode table,
// tests/unit/control/fake_engine_modes_test.cpp), records every call, and lets
// a test change any answer or make a call fail as an unreachable library would.
#pragma once

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/engine_api.h"
#include "engine/engine_enums.h"
#include "tunebrix/automation_error.h"

namespace tunebrix::testing_support {

class FakeEngine final : public EngineApi {
  public:
    FakeEngine() = default;
    ~FakeEngine() override {
        if (notice_fd_ >= 0) ::close(notice_fd_);
    }
    FakeEngine(const FakeEngine&) = delete;
    FakeEngine& operator=(const FakeEngine&) = delete;

    std::int32_t init() override {
        enter("init");
        if (mode != kNoPlayer) return 0;
        mode = kNoFile;
        end_error = 0;
        return 1;
    }
    std::int32_t deinit() override {
        enter("deinit");
        mode = kNoPlayer;
        return 1;
    }
    std::int32_t Open(const char* path) override {
        enter("Open " + std::string(path));
        if (mode != kNoFile && mode != kFileOpen) return 0;
        if (!accepts_files || bad_files.contains(path)) return 0;
        mode = kFileOpen;
        return 1;
    }
    std::int32_t Play(std::int32_t start, std::int32_t stop, std::int16_t* flag) override {
        enter("Play " + std::to_string(start) + " " + std::to_string(stop));
        end_flag = flag;
        if (mode == kPlaying || mode == kPaused) return 0;
        if (mode != kFileOpen && mode != kEnded) return 1;
        end_error = 0;
        if (!output_opens) {
            mode = kFileOpen;
            end_error = output_error;
            return 1;
        }
        ever_played = true;
        mode = kPlaying;
        return 0;
    }
    std::int32_t Stop() override {
        enter("Stop");
        if (mode != kEnded && mode != kPlaying && mode != kPaused) return 0;
        queued.clear();
        if (mode != kEnded) {
            end_error = 0;  // a failure outlives the Stop after it
            RaiseNotice(kNoticeStopped);
        }
        mode = kFileOpen;
        return 1;
    }
    std::int32_t Pause(std::int32_t resume) override {
        enter("Pause " + std::to_string(resume));
        if (!ever_played) return 0;
        if (mode == kPlaying && resume == 0)
            mode = kPaused;
        else if (mode == kPaused && resume == 1)
            mode = kPlaying;
        return 1;
    }
    std::int32_t Close() override {
        enter("Close");
        if (mode == kNoPlayer || mode == kNoFile) return 0;
        queued.clear();
        if (mode == kPlaying || mode == kPaused) {
            end_error = 0;
            RaiseNotice(kNoticeStopped);
        }
        mode = kNoFile;
        return 1;
    }
    std::int32_t Seek(std::int32_t position) override {
        enter("Seek " + std::to_string(position));
        if (seekable == 0 || (mode != kPlaying && mode != kPaused) || position < 0 ||
            position > length)
            return 0;
        this->position = position;
        return 1;
    }
    // Without a file: Seekable 0, the other queries -1.
    std::int32_t Seekable() override { return enter("Seekable"), has_file() ? seekable : 0; }
    std::int32_t GetLength() override { return enter("GetLength"), file_fact(length); }
    std::int32_t GetCurrentPos() override { return enter("GetCurrentPos"), file_fact(position); }
    std::int32_t GetFrequency() override { return enter("GetFrequency"), file_fact(frequency); }
    std::int32_t GetBitrate() override { return enter("GetBitrate"), file_fact(bitrate); }
    std::int32_t GetLayer() override { return enter("GetLayer"), file_fact(layer); }
    std::int32_t GetStereoMode() override { return enter("GetStereoMode"), file_fact(stereo_mode); }
    std::int32_t GetPlayerMode() override { return enter("GetPlayerMode"), mode; }
    std::int32_t GetEndError() override {
        enter("GetEndError");
        if (mode == kNoPlayer) return -1;
        return mode == kPlaying || mode == kPaused ? 0 : end_error;
    }
    std::int32_t SetPriority(std::int32_t priority) override {
        enter("SetPriority " + std::to_string(priority));
        return 1;
    }
    std::int32_t SetOutputDevice(std::int32_t device, const char* path) override {
        enter("SetOutputDevice " + std::to_string(device) + " " + path);
        return 1;
    }

    // The notice: an eventfd made on first use, readable while bits wait.
    std::int32_t EndNotice() override {
        enter("EndNotice");
        if (notice_fd_ < 0) notice_fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        return notice_fd_;
    }
    std::int32_t TakeNotice() override {
        enter("TakeNotice");
        std::uint64_t count = 0;
        if (notice_fd_ >= 0) [[maybe_unused]]
            auto n = ::read(notice_fd_, &count, sizeof count);
        const std::int32_t taken = notice | track_changes << 8;
        notice = 0;
        track_changes = 0;
        return taken;
    }

    // Queues while a play runs; StartQueued() plays the first one.
    std::int32_t Queue(const char* path) override {
        enter("Queue " + std::string(path));
        if ((mode != kPlaying && mode != kPaused && mode != kFileOpen) || bad_files.contains(path))
            return 0;
        queued.push_back(path);
        return 1;
    }
    // The first queued file starts to be heard: it becomes the file.
    void StartQueued() {
        queued.erase(queued.begin());
        position = 0;
        ++track_changes;
        RaiseNotice(kNoticeTrackChanged);
    }

    // The play reaches its end by itself, as the engine's thread would.
    void FinishPlaying() { EndPlaying(kNoticeEnded); }
    // The output fails: the play ends by itself, as the engine's thread ends
    // it, with `error` for GetEndError.
    void FailPlaying(std::int32_t error) {
        EndPlaying(kNoticeFailed);
        end_error = error;
    }
    void RaiseNotice(std::int32_t bits) {
        notice |= bits;
        const std::uint64_t one = 1;
        if (notice_fd_ >= 0) [[maybe_unused]]
            auto n = ::write(notice_fd_, &one, sizeof one);
    }
    // Calls with these names (first word) throw as an unreachable library does.
    std::set<std::string> unreachable;
    std::vector<std::string> calls;

    std::int32_t mode = kNoPlayer;
    bool accepts_files = true;
    std::set<std::string> bad_files;  // Open refuses them, as files without an MPEG frame
    bool output_opens = true;
    std::int32_t output_error = ENOENT;  // GetEndError's when the output does not open
    std::int32_t end_error = 0;
    bool ever_played = false;
    std::int32_t length = 205000;
    std::int32_t position = 0;
    std::int32_t frequency = 44100;
    std::int32_t bitrate = 128000;
    std::int32_t layer = 3;
    std::int32_t stereo_mode = 1;
    std::int32_t seekable = 1;
    std::int16_t* end_flag = nullptr;
    std::int32_t notice = 0;  // bits raised and not yet taken
    std::vector<std::string> queued;
    std::int32_t track_changes = 0;

  private:
    void EndPlaying(std::int32_t bits) {
        mode = kEnded;
        position = length;
        if (end_flag != nullptr) *reinterpret_cast<unsigned char*>(end_flag) = 1;
        RaiseNotice(bits);
    }
    int notice_fd_ = -1;
    bool has_file() const { return mode != kNoPlayer && mode != kNoFile; }
    std::int32_t file_fact(std::int32_t value) const { return has_file() ? value : -1; }
    void enter(const std::string& call) {
        const std::string name = call.substr(0, call.find(' '));
        if (unreachable.count(name) != 0) throw AutomationError(AutomationCode::FileNotFound);
        calls.push_back(call);
    }
};

}  // namespace tunebrix::testing_support
