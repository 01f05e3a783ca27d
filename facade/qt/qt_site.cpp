/*
 * Builds the control through make_hosted_site and hands it three hooks into the Qt container: set
 * a resize handler, stop timers, and run the event loop until a condition holds. RunUntil runs a
 * nested QEventLoop that checks `done` every 10 ms until it holds or the deadline passes, and
 * answers whether it held.
 */
#include "facade/qt/qt_site.h"

#include <QEventLoop>
#include <QTimer>

namespace tunebrix::detail {

QtSite::QtSite(QWidget* form)
    : container_(form),
      control_site_(tunebrix_internal::make_hosted_site(
          container_,
          {[this](std::function<void()> handler) {
               container_.SetResizeHandler(std::move(handler));
           },
           [this] { container_.StopTimers(); },
           [this](const std::function<bool()>& done, std::chrono::milliseconds timeout) {
               return RunUntil(done, timeout);
           }})) {}

bool QtSite::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    // Already done: no loop is entered and no events run.
    if (done()) return true;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool result = false;
    QEventLoop loop;
    QTimer check;
    check.setInterval(10);
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done()) {
            result = true;
            loop.quit();
        } else if (std::chrono::steady_clock::now() >= deadline) {
            loop.quit();
        }
    });
    check.start();
    loop.exec();
    return result;
}

}  // namespace tunebrix::detail
