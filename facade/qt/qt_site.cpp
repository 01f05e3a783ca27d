#include "facade/qt/qt_site.h"

#include <QEventLoop>
#include <QTimer>

namespace tunebrix::detail {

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
