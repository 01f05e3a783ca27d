// Where a Player's control lives: a headless container of its own, or a Qt
// widget. The player reaches its site through virtual calls only, so a site
// built in another library (the Qt component) serves the player of this one.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/container/container.h"
#include "tunebrix/player_interface.h"

namespace tunebrix::detail {

class Site {
  public:
    // Terminates the control, disconnects its events and destroys it.
    virtual ~Site() = default;

    // Creates the control with `events` connected before creation runs, so
    // that a failed creation's report reaches them.
    virtual void Create(PlayerEvents& events) = 0;
    virtual PlayerInterface& control() = 0;
    // Why the control's last play failed (an errno value or the engine's
    // same-file code; 0 when it did not) and where it was, in milliseconds.
    virtual std::int32_t LastEndError() = 0;
    virtual std::int32_t LastEndPosition() = 0;
    // Where the engine's play is heard now, read outside the control's poll
    // (TunebrixPlayer::EnginePosition); negative when the engine has no file.
    virtual std::int32_t EnginePosition() = 0;

    // One look of the control's poll now, outside its timer.
    virtual void Poll() = 0;
    // One look now if the engine's end notice says something happened since
    // the last; true when it looked.
    virtual bool PollOnNotice() = 0;
    // The control's queue (TunebrixPlayer::QueueFile, TakeStartedFiles).
    virtual bool QueueFile(const WideString& path) = 0;
    virtual std::vector<WideString> TakeStartedFiles() = 0;
    // The container whose message loop runs the site's events: the player's
    // own timers tick there.
    virtual Container& message_loop() = 0;
    // Runs the site's events that are due now.
    virtual void ProcessPendingMessages() = 0;
    // Runs events until `done` or until `timeout` has passed; true when done.
    virtual bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) = 0;
};

}  // namespace tunebrix::detail
