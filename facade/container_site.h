// What every site does with the control it holds: create it in its
// container, hear it through the player's events, and take it down in the
// reverse order. A site adds only how it runs its container's loop.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "control/tunebrix_player.h"
#include "facade/site.h"

namespace tunebrix::detail {

template <class Container>
class ContainerSite : public Site {
  public:
    ~ContainerSite() override {
        if (!control_) return;
        control_->Terminate();
        control_->connection_point().Unadvise(cookie_);
        container_.SetResizeHandler(nullptr);
        container_.StopTimers();
        control_.reset();
    }

    void Create(PlayerEvents& events) override {
        control_.emplace(PlayerServices{&container_});
        container_.SetResizeHandler([this] { control_->Resize(); });
        cookie_ = control_->connection_point().Advise(events);
        control_->Initialize();
        control_->InitProperties();
        control_->Resize();
    }

    PlayerInterface& control() override { return *control_; }
    std::int32_t LastEndError() override { return control_ ? control_->LastEndError() : 0; }
    std::int32_t LastEndPosition() override { return control_ ? control_->LastEndPosition() : 0; }
    std::int32_t EnginePosition() override { return control_ ? control_->EnginePosition() : -1; }
    void Poll() override { control_->Poll(); }
    bool PollOnNotice() override { return control_->PollOnNotice(); }
    bool QueueFile(const WideString& path) override { return control_->QueueFile(path); }
    std::vector<WideString> TakeStartedFiles() override { return control_->TakeStartedFiles(); }
    tunebrix::Container& message_loop() override { return container_; }
    void ProcessPendingMessages() override { container_.ProcessPendingMessages(); }

  protected:
    template <class... ContainerArgs>
    explicit ContainerSite(ContainerArgs&&... args)
        : container_(std::forward<ContainerArgs>(args)...) {}

    Container container_;  // outlives the control sited in it
    std::optional<TunebrixPlayer> control_;
    std::uint32_t cookie_ = 0;
};

}  // namespace tunebrix::detail
