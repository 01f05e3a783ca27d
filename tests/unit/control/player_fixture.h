// A control in a fake container with a scripted engine, a fake sound system,
// a recording sink and a system directory of its own.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "control/tunebrix_player.h"
#include "fake_container.h"
#include "fake_engine.h"
#include "platform/multimedia/fake_mixer.h"
#include "scoped_system_directory.h"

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

    ScopedSystemDirectory system_directory;
    FakeContainer container;
    FakeEngine engine;
    multimedia::FakeMixer mixer;
    multimedia::Multimedia multimedia{mixer};
    TunebrixPlayer player{PlayerServices{&container, &engine, nullptr, &multimedia}};
    RecordingSink sink;
};

}  // namespace tunebrix::testing_support
