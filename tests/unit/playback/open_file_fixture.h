// A control with a scripted engine and real files in a temporary directory.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "player_fixture.h"
#include "tests/unit/tags/tag_test_files.h"

namespace tunebrix::testing_support {

class OpenFileTest : public PlayerTest {
  protected:
    OpenFileTest() {
        dir = std::filesystem::temp_directory_path() /
              ("tunebrix-playback-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        CreateNew();
    }
    ~OpenFileTest() override { std::filesystem::remove_all(dir); }

    // A file of `size` bytes; with a title, it ends in a tag holding it.
    WideString MakeFile(const std::string& name, std::size_t size = 4096,
                        const std::string& title = "") {
        std::string bytes(size, '\x55');
        if (!title.empty()) {
            bytes.replace(size - 128, 128, tags::testing::raw_tag(title, "", "", "", ""));
        }
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return widen_file_name((dir / name).string());
    }

    // Opens a file and starts it playing, with the events of both cleared.
    void OpenAndPlay() {
        WideString path = MakeFile("playing.mp3");
        player.MP3Open(path);
        player.MP3Play();
        ASSERT_EQ(engine.mode, 3);
        sink.log.clear();
        engine.calls.clear();
    }

    std::filesystem::path dir;
};

}  // namespace tunebrix::testing_support
