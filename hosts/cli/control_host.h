// The command's one control: created in a headless container on the command's
// own message loop, as any host creates it, and reached only through its
// Automation interface. Its ReturnError reports are kept until the command
// asks for them; PlayFinished and PlaymodeChanged go to handlers the command
// sets.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "facade/container_site.h"
#include "platform/container/headless_container.h"

namespace tunebrix::cli {

struct Report {
    std::int32_t code;
    std::string message;
};

class ControlHost final : private PlayerEvents {
  public:
    // Creates the control as a new instance; a failed creation leaves its
    // report waiting (see take_reports).
    ControlHost();
    ControlHost(const ControlHost&) = delete;
    ControlHost& operator=(const ControlHost&) = delete;

    PlayerInterface& player() { return control(); }
    // Why the last play failed (TunebrixPlayer::LastEndError), 0 when it did not.
    std::int32_t last_end_error() const { return site_.control().LastEndError(); }
    // Where that play was when it failed, in milliseconds.
    std::int32_t last_end_position() const { return site_.control().LastEndPosition(); }
    HeadlessContainer& container() { return container_; }
    // The engine's end notice and the poll it calls for (TunebrixPlayer's).
    int end_notice() { return control().EndNotice(); }
    bool poll_on_notice() { return control().PollOnNotice(); }
    // Queues a host path (absolute) to follow the play (TunebrixPlayer::QueueFile).
    bool queue(const std::string& path);
    // How many queued files started to be heard since the last call.
    std::size_t take_started_count() { return control().TakeStartedFiles().size(); }

    // Throws ControlFailure when creation reported a failure, naming the
    // engine library and why it could not be used.
    void check_created();
    // Opens a host path (absolute) with MP3Open; ControlFailure when the
    // control reports that it could not.
    void open(const std::string& path);

    // The reports raised since the last call, oldest first.
    std::vector<Report> take_reports();
    // Throws ControlFailure for the first waiting report, naming `file`.
    void throw_if_reported(const std::string& file);

    void on_play_finished(std::function<void()> handler) { on_finished_ = std::move(handler); }
    void on_playmode_changed(std::function<void()> handler) { on_mode_ = std::move(handler); }

  private:
    TunebrixPlayer& control() { return site_.control(); }
    void ReturnError(std::int32_t& errLong, WideString& errDescription) override;
    void PlaymodeChanged() override;
    void PlayFinished() override;

    HeadlessContainer container_;  // outlives the control sited in it
    std::vector<Report> reports_;
    std::function<void()> on_finished_;
    std::function<void()> on_mode_;
    // Last: the control's release still raises events into the members above.
    ContainerSite site_{container_};
};

}  // namespace tunebrix::cli
