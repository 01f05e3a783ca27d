// A Player's site that is one ContainerSite: every call but RunUntil goes to
// it. A site adds only its container and how that container's loop runs.
#pragma once

#include "facade/container_site.h"
#include "facade/site.h"

namespace tunebrix::detail {

class ForwardingSite : public Site {
  public:
    void Create(PlayerEvents& events) override { site().Create(&events); }
    PlayerInterface& control() override { return site().control(); }
    std::int32_t LastEndError() override {
        return site().created() ? site().control().LastEndError() : 0;
    }
    std::int32_t LastEndPosition() override {
        return site().created() ? site().control().LastEndPosition() : 0;
    }
    std::int32_t EnginePosition() override {
        return site().created() ? site().control().EnginePosition() : -1;
    }
    void Poll() override { site().control().Poll(); }
    bool PollOnNotice() override { return site().control().PollOnNotice(); }
    bool QueueFile(const WideString& path) override { return site().control().QueueFile(path); }
    std::vector<WideString> TakeStartedFiles() override {
        return site().control().TakeStartedFiles();
    }
    Container& message_loop() override { return site().container(); }
    void ProcessPendingMessages() override { site().container().ProcessPendingMessages(); }

  protected:
    virtual ContainerSite& site() = 0;
};

}  // namespace tunebrix::detail
