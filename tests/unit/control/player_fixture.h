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

namespace tunebrix::testing_support {

// A temporary system directory for the life of a test; creation may enter it,
// so the current directory is put back afterwards.
class ScopedSystemDirectory {
  public:
    ScopedSystemDirectory()
        : path_(std::filesystem::temp_directory_path() /
                ("tunebrix-system-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          cwd_(std::filesystem::current_path()) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        std::filesystem::permissions(path_, std::filesystem::perms(0755));
        ::setenv("TUNEBRIX_SYSTEM_DIR", path_.c_str(), 1);
    }
    ~ScopedSystemDirectory() {
        std::filesystem::current_path(cwd_);
        std::filesystem::remove_all(path_);
        ::unsetenv("TUNEBRIX_SYSTEM_DIR");
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path engine() const { return path_ / "Tunebrix.dll"; }

  private:
    std::filesystem::path path_;
    std::filesystem::path cwd_;
};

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
