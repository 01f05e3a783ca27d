// The Qt tests run inside one QApplication without a display. With
// TUNEBRIX_TEST_SCREEN_DPI set, the offscreen screen has that logical density
// in pixels (no scaling to device pixels), as a desktop set to it would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    std::filesystem::path screen_config;
    if (const char* dpi = std::getenv("TUNEBRIX_TEST_SCREEN_DPI")) {
        screen_config = std::filesystem::temp_directory_path() /
                        ("tunebrix-qt-screen-" + std::to_string(::getpid()) + ".json");
        std::ofstream(screen_config)
            << R"({"screens": [{"name": "test", "x": 0, "y": 0, "width": 1280, "height": 1024, )"
            << R"("logicalDpi": )" << std::atoi(dpi) << R"(, "logicalBaseDpi": 96, "dpr": 1}]})";
        ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screen_config.string()).c_str(), 1);
        ::setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    int status = 0;
    {
        QApplication app(argc, argv);
        status = RUN_ALL_TESTS();
    }
    if (!screen_config.empty()) std::filesystem::remove(screen_config);
    return status;
}
