// A container for unit tests of the control: records notifications, keeps an
// extent, and runs timers and the message loop only when the test says so.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/container/container.h"

namespace tunebrix::testing_support {

class FakeContainer final : public Container {
  public:
    void ProcessPendingMessages() override {
        ++message_passes;
        for (auto& [id, timer] : timers) {
            if (timer.enabled && timer.due) {
                timer.due = false;
                timer.tick();
            }
        }
        if (on_pass) on_pass();
    }
    TimerId CreateTimer(std::int32_t interval_ms, std::function<void()> tick) override {
        timers[next_id] = Timer{interval_ms, std::move(tick), true, false};
        return next_id++;
    }
    void SetTimerEnabled(TimerId timer, bool enabled) override {
        timers.at(timer).enabled = enabled;
    }
    void DestroyTimer(TimerId timer) override { timers.erase(timer); }
    void PropertyChanged(std::int32_t member_id, std::string_view name) override {
        notified_ids.push_back(member_id);
        notified.emplace_back(name);
    }
    double TwipsPerPixelX() const override { return 1440.0 / dpi_x; }
    double TwipsPerPixelY() const override { return 1440.0 / dpi_y; }
    SizeTwips Extent() const override { return extent; }
    void SetExtent(SizeTwips e) override {
        ++extent_sets;
        if (e == extent) return;
        extent = e;
        if (on_resize) on_resize();
    }

    void ShowModal(forms::Form& form) override {
        ++modal_forms;
        if (on_modal) on_modal(form);
    }

    // Makes every enabled timer tick once at the next message pass.
    void MakeTimersDue() {
        for (auto& [id, timer] : timers) timer.due = true;
    }
    // Ticks every enabled timer now, as the loop would.
    void Tick() {
        MakeTimersDue();
        ProcessPendingMessages();
    }

    struct Timer {
        std::int32_t interval_ms;
        std::function<void()> tick;
        bool enabled;
        bool due;
    };
    std::map<TimerId, Timer> timers;
    TimerId next_id = 1;
    std::vector<std::string> notified;
    std::vector<std::int32_t> notified_ids;
    int message_passes = 0;
    int extent_sets = 0;
    int dpi_x = 96;
    int dpi_y = 96;
    SizeTwips extent{1605, 1590};
    std::function<void()> on_resize;
    std::function<void()> on_pass;
    int modal_forms = 0;
    // Plays the form's part while it is "shown"; nothing happens without it.
    std::function<void(forms::Form&)> on_modal;
};

// Records the control's events in order.
class RecordingSink final : public PlayerEvents {
  public:
    void ReturnError(std::int32_t& errLong, WideString& errDescription) override {
        log.push_back("ReturnError " + std::to_string(errLong) + " " + narrow_utf8(errDescription));
        if (on_error) on_error();
        errLong = 0;  // a handler's writes must change nothing in the control
        errDescription = u"changed by handler";
    }
    void PlaymodeChanged() override {
        log.emplace_back("PlaymodeChanged");
        if (on_mode_changed) on_mode_changed();
    }
    void PlayFinished() override {
        log.emplace_back("PlayFinished");
        if (on_finished) on_finished();
    }

    std::vector<std::string> log;
    std::function<void()> on_error;
    std::function<void()> on_mode_changed;
    std::function<void()> on_finished;
};

}  // namespace tunebrix::testing_support
