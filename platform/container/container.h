// What the control takes from the container that hosts it: the host thread's
// message loop and timers, property-change notification, the property bag,
// the screen's twips per pixel, the control's extent and modal forms. A headless
// implementation serves the command line, the script host and the tests; the
// Qt one (qt/) implements it with real widgets.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/forms/form.h"
#include "tunebrix/variant.h"

namespace tunebrix {

class PropertyBag {
  public:
    virtual ~PropertyBag() = default;
    // The stored value of `key`, or nothing when the bag has none.
    virtual std::optional<Variant> Read(std::string_view key) = 0;
    virtual void Write(std::string_view key, const Variant& value) = 0;
};

class Container {
  public:
    using TimerId = std::uint32_t;

    virtual ~Container() = default;

    // Processes every message waiting for the host thread once: timers that
    // are due and messages posted for now, then returns.
    virtual void ProcessPendingMessages() = 0;

    // A repeating timer whose ticks arrive through the message loop. A tick
    // never runs inside its own tick, and ticks that fall due while the
    // thread is busy are not queued up.
    virtual TimerId CreateTimer(std::int32_t interval_ms, std::function<void()> tick) = 0;
    virtual void SetTimerEnabled(TimerId timer, bool enabled) = 0;
    virtual void DestroyTimer(TimerId timer) = 0;

    // A property changed: notify the container and mark the control modified.
    virtual void PropertyChanged(std::int32_t member_id, std::string_view name) = 0;

    // The screen's twips per pixel in each axis.
    virtual double TwipsPerPixelX() const = 0;
    virtual double TwipsPerPixelY() const = 0;

    // The control's extent. Setting a different extent makes the container
    // resize the control (and call its Resize handler) again.
    virtual SizeTwips Extent() const = 0;
    virtual void SetExtent(SizeTwips extent) = 0;

    // Builds a window for `form`, runs its load handler, shows it modally and
    // returns once it has been closed and its window destroyed. Throws when
    // the container cannot show forms (no display).
    virtual void ShowModal(forms::Form& form) = 0;
};

}  // namespace tunebrix
