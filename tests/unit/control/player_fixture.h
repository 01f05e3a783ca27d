// A control in a fake container with a scripted engine and a recording sink.
#pragma once

#include <gtest/gtest.h>

#include "control/tunebrix_player.h"
#include "fake_container.h"
#include "fake_engine.h"

namespace tunebrix::testing_support {

class PlayerTest : public ::testing::Test {
  protected:
    PlayerTest() {
        player.connection_point().Advise(sink);
        container.on_resize = [this] { player.Resize(); };
    }
    // Creation and the new-instance defaults, as a container starts a control.
    void CreateNew() {
        player.Initialize();
        player.InitProperties();
    }

    FakeContainer container;
    FakeEngine engine;
    TunebrixPlayer player{PlayerServices{&container, &engine}};
    RecordingSink sink;
};

}  // namespace tunebrix::testing_support
