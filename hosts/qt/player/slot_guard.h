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

template <typename Body>
class GuardedSlot;

class SlotGuard {
  public:
    explicit SlotGuard(std::function<void(const QString&)> report) : report_(std::move(report)) {}

    // A slot for connect() that runs `body` inside the boundary.
    template <typename Body>
    GuardedSlot<Body> operator()(QString action, Body body) const {
        return GuardedSlot<Body>(*this, std::move(action), std::move(body));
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

template <typename Body>
class GuardedSlot {
  public:
    GuardedSlot(SlotGuard guard, QString action, Body body)
        : guard_(std::move(guard)), action_(std::move(action)), body_(std::move(body)) {}

    // Takes the signal's arguments that the body takes; Qt leaves out the
    // trailing others.
    template <typename... Args>
    requires std::is_invocable_v<const Body&, Args...>
    void operator()(Args... args) const {
        guard_.run(action_, [&] { body_(args...); });
    }

  private:
    SlotGuard guard_;
    QString action_;
    Body body_;
};

}  // namespace tunebrix::qt
