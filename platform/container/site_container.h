// What a control's site does with its container beyond what the control
// itself calls: it hears when the extent changes, so that the control resizes,
// and it drops the control's timers when the control is released.
#pragma once

#include <functional>

#include "platform/container/container.h"

namespace tunebrix {

class SiteContainer : public Container {
  public:
    // Called when the extent changes: the container resizes its control.
    virtual void SetResizeHandler(std::function<void()> handler) = 0;
    // Destroys every timer of this site, as when its control is released.
    virtual void StopTimers() = 0;
};

}  // namespace tunebrix
