#include "facade/qt/qt_site.h"

#include <QEventLoop>
#include <QTimer>

namespace tunebrix::detail {

void QtSite::Create(PlayerEvents& events) {
    control_.emplace(PlayerServices{&container_});
    container_.SetResizeHandler([this] { control_->Resize(); });
    cookie_ = control_->connection_point().Advise(events);
    control_->Initialize();
    control_->InitProperties();
    control_->Resize();
}

QtSite::~QtSite() {
    if (!control_) return;
    control_->Terminate();
    control_->connection_point().Unadvise(cookie_);
    container_.SetResizeHandler(nullptr);
    container_.StopTimers();
    control_.reset();
}

bool QtSite::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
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
