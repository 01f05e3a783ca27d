// The player's making, its events and their running, and the full interface.
#include "tunebrix/player.h"

#include "control/dispatch.h"
#include "facade/headless_site.h"
#include "facade/player_impl.h"

namespace tunebrix {

namespace {

// Method, and any value outside the three enumerators, falls through to Method.
dispatch::InvokeKind ToInvokeKind(CallKind kind) {
    switch (kind) {
        case CallKind::property_get:
            return dispatch::InvokeKind::PropertyGet;
        case CallKind::property_put:
            return dispatch::InvokeKind::PropertyPut;
        case CallKind::method:
            break;
    }
    return dispatch::InvokeKind::Method;
}

}  // namespace

Player::Player() : Player(std::make_unique<detail::HeadlessSite>()) {}

Player::Player(std::unique_ptr<detail::Site> site)
    : impl_(std::make_unique<Impl>(std::move(site))) {
    // The control is created with the Impl as the receiver of its events.
    impl_->Collected([&] { impl_->site->Create(*impl_); });
}

Player::~Player() = default;

// ---- events

void Player::on_error(std::function<void(const Error&)> callback) {
    impl_->on_error = std::move(callback);
}

void Player::on_play_finished(std::function<void()> callback) {
    impl_->on_play_finished = std::move(callback);
}

void Player::on_mode_changed(std::function<void(PlayMode)> callback) {
    impl_->on_mode_changed = std::move(callback);
}

void Player::on_track_changed(std::function<void(const std::filesystem::path&)> callback) {
    impl_->on_track_changed = std::move(callback);
}

void Player::on_position(milliseconds interval, std::function<void(milliseconds)> callback) {
    impl_->on_position = std::move(callback);
    // An empty callback destroys the timer, so no ticks run.
    if (!impl_->on_position) {
        impl_->position_timer.Clear();
        return;
    }
    // The tick keeps a raw Impl pointer; the timer is Impl's own member, so it never outlives it.
    impl_->position_timer.Set(interval, [impl = impl_.get()] { impl->TellPosition(); });
    impl_->FollowPlay();
}

void Player::on_length_changed(std::function<void(milliseconds)> callback) {
    impl_->on_length_changed = std::move(callback);
}

// ---- running events

bool Player::wait_until_ended(milliseconds timeout) {
    // An end already seen answers at once; with no end awaited the loop is not run and the timeout
    // is not spent.
    if (impl_->ended) return true;
    if (!impl_->awaiting_end) return false;
    return impl_->Run([&] {
        return impl_->site->RunUntil(
            [this] {
                impl_->LookOnNotice();  // the end is seen when the engine tells it
                // Checked on each wake of the loop: stops at the end or at a failure recorded by a
                // tick.
                return impl_->ended || impl_->tick_failure;
            },
            timeout);
    });
}

void Player::run_for(milliseconds duration) {
    impl_->Run([&] {
        return impl_->site->RunUntil(
            [this] {
                impl_->LookOnNotice();
                // Only a tick failure ends the run early; otherwise it lasts the full duration.
                return impl_->tick_failure != nullptr;
            },
            duration);
    });
}

void Player::process_events() {
    impl_->Run([&] {
        // Handles only what is already pending, then looks for the end once; true ends Run at
        // once.
        impl_->site->ProcessPendingMessages();
        impl_->LookOnNotice();
        return true;
    });
}

// ---- the full interface

PlayerInterface& Player::control() {
    return impl_->site->control();
}

std::int32_t Player::member_id(std::string_view name) {
    return impl_->Collected([&] { return dispatch::id_of_name(name); });
}

Variant Player::invoke(std::int32_t member, CallKind kind, std::vector<Variant>& args) {
    // Dispatch takes arguments last first: for args {a, b} it gets {&b, &a}. The pointers point
    // into args itself, so the vector must not change during the call.
    std::vector<Variant*> reversed;
    for (auto it = args.rbegin(); it != args.rend(); ++it) reversed.push_back(&*it);
    return impl_->Guarded([&](PlayerInterface& c) {
        return dispatch::invoke(c, member, ToInvokeKind(kind), reversed);
    });
}

Variant Player::invoke(std::string_view name, CallKind kind, std::vector<Variant>& args) {
    // The name is resolved to a member id first; an unknown name is handled as id_of_name answers.
    return invoke(member_id(name), kind, args);
}

}  // namespace tunebrix
