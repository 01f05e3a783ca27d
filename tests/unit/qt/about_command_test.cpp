// `about --screenshot FILE --face FILE`: the pictures it writes, and its
// answers to bad arguments and unwritable files.
#include "hosts/qt/about_command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/container/qt/face_image.h"

namespace tunebrix {
namespace {

// Puts "about" in front as argv[0] and points each argv entry into the strings of the by-value
// `args`, which stay alive until run_about_command returns.
int RunAbout(std::vector<std::string> args) {
    args.insert(args.begin(), "about");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    return run_about_command(static_cast<int>(argv.size()), argv.data());
}

// Each test gets a scratch directory named after the process id, created empty in the constructor
// and deleted with everything in it by the destructor, so no test sees another's files.
class AboutCommandTest : public ::testing::Test {
  protected:
    AboutCommandTest()
        : dir_(std::filesystem::temp_directory_path() /
               ("tunebrix-about-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(dir_);
    }
    ~AboutCommandTest() override { std::filesystem::remove_all(dir_); }
    std::string File(const char* name) const { return (dir_ / name).string(); }

  private:
    std::filesystem::path dir_;
};

TEST_F(AboutCommandTest, RendersTheDialogAndTheFaceToPng) {
    ASSERT_EQ(RunAbout({"--screenshot", File("about.png"), "--face", File("face.png")}), 0);

    const QImage face(QString::fromStdString(File("face.png")));
    ASSERT_EQ(face.size(), QSize(48, 48));
    // The loaded PNG is brought to RGB888 before the comparison with the image made from
    // images::Face(), so that only the pixels are compared, not the stored format.
    EXPECT_EQ(face.convertToFormat(QImage::Format_RGB888), qt::ToQImage(images::Face()));

    const QImage about(QString::fromStdString(File("about.png")));
    ASSERT_EQ(about.size(), QSize(315, 169));  // the client area at 96 DPI
    // The product name is drawn in the active title colour near the top left.
    const QRgb title =
        QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight).rgb();
    // Counts pixels that exactly match the active highlight colour; every one must lie above y 48,
    // where the version line starts at 96 DPI.
    int title_pixels = 0;
    for (int y = 0; y < about.height(); ++y)
        for (int x = 0; x < about.width(); ++x)
            if (about.pixel(x, y) == title) {
                ++title_pixels;
                EXPECT_LT(y, 48) << "title colour below the title, at " << x << "," << y;
            }
    // More than 100 matching pixels shows that the title text was actually drawn and is not a
    // stray pixel.
    EXPECT_GT(title_pixels, 100);
}

TEST_F(AboutCommandTest, FaceAloneShowsNoDialog) {
    // With only --face given, the face is written and no dialog picture is made.
    ASSERT_EQ(RunAbout({"--face", File("face.png")}), 0);
    EXPECT_TRUE(std::filesystem::exists(File("face.png")));
    EXPECT_FALSE(std::filesystem::exists(File("about.png")));
}

TEST_F(AboutCommandTest, UnwritableFileAndBadArgumentsFail) {
    // Exit status 1 means a file could not be written; 2 means an unknown option or an option with
    // no value.
    EXPECT_EQ(RunAbout({"--face", File("missing/dir/face.png")}), 1);
    EXPECT_EQ(RunAbout({"--screenshot", File("missing/dir/about.png")}), 1);
    EXPECT_EQ(RunAbout({"--colour", "blue"}), 2);
    EXPECT_EQ(RunAbout({"--face"}), 2);
}

}  // namespace
}  // namespace tunebrix
