// The player window's one error boundary. Qt's event loop carries no
// exceptions, so every slot that calls the control runs inside this guard: a
// failure ends there, shown to the user as "<action>: <reason>", and the
// window goes on.
#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace tunebrix::qt {

class SlotGuard {
  public:
    explicit SlotGuard(std::function<void(const QString&)> report) : report_(std::move(report)) {}

    // A slot for connect(): runs `body` inside the boundary, with the
    // signal's arguments when it takes them.
    template <typename Body>
    auto operator()(QString action, Body body) const {
        return [guard = *this, action = std::move(action), body = std::move(body)](auto... args) {
            guard.run(action, [&] {
                if constexpr (std::is_invocable_v<const Body&, decltype(args)...>) {
                    body(args...);
                } else {
                    body();
                }
            });
        };
    }

    // Runs `body` now, inside the boundary.
    template <typename Body>
    void run(const QString& action, Body&& body) const {
        try {
            std::forward<Body>(body)();
        } catch (const std::exception& error) {
            report_(action + ": " + QString::fromUtf8(error.what()));
        } catch (...) {
            report_(action + ": an unknown failure");
        }
    }

  private:
    std::function<void(const QString&)> report_;
};

}  // namespace tunebrix::qt
