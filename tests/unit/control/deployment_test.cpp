#include <gmock/gmock.h>
#include <sys/xattr.h>

#include <fstream>
#include <iterator>

#include "control/control_resources.h"
#include "player_fixture.h"

namespace tunebrix {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::PlayerTest;

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string EngineImage() {
    const auto image = kernel::LoadResourceData(ControlResources(), "bytes", "mp3bytes");
    return std::string(reinterpret_cast<const char*>(image.data()), image.size());
}

constexpr const char* kCreationFailed = "ReturnError 22007 Error extracting/loading Tunebrix.dll";

TEST_F(PlayerTest, CreationDeploysTheEngineIntoAnEmptySystemDirectory) {
    ASSERT_GT(EngineImage().size(), 10000u);
    CreateNew();
    EXPECT_EQ(ReadAll(system_directory.engine()), EngineImage());
    EXPECT_EQ(std::filesystem::current_path(), system_directory.path());
    EXPECT_THAT(sink.log, IsEmpty());
}

TEST_F(PlayerTest, PresentEngineIsUsedAsItIs) {
    std::ofstream(system_directory.engine()) << "already here";
    const auto cwd = std::filesystem::current_path();
    CreateNew();
    EXPECT_EQ(ReadAll(system_directory.engine()), "already here");
    EXPECT_EQ(std::filesystem::current_path(), cwd);
}

TEST_F(PlayerTest, HiddenOrSystemEngineIsWrittenAgainAndCut) {
    for (const char* bits : {"0x2", "0x4"}) {
        std::ofstream(system_directory.engine()) << std::string(EngineImage().size() + 5000, 'x');
        ASSERT_EQ(::setxattr(system_directory.engine().c_str(), "user.DOSATTRIB", bits, 3, 0), 0);
        player.Initialize();
        EXPECT_EQ(ReadAll(system_directory.engine()), EngineImage()) << bits;
    }
}

TEST_F(PlayerTest, ProbesTheMixerAfterTheEngine) {
    mixer.add_mixer();
    multimedia::MixerLineInfo speakers{};
    speakers.line_id = 7;
    speakers.component_type = multimedia::MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
    multimedia::MixerControlInfo volume{};
    volume.control_id = 41;
    volume.control_type = multimedia::MIXERCONTROL_CONTROLTYPE_VOLUME;
    volume.maximum = 65535;
    speakers.controls.push_back(volume);
    mixer.add_line(speakers);
    CreateNew();
    EXPECT_NE(player.state().MixerHandle, 0u);
    EXPECT_TRUE(is_true(player.get_MP3IsSpeakerControlAvailable()));
    EXPECT_FALSE(is_true(player.get_MP3IsPeakmeterAvailable()));
    EXPECT_EQ(player.state().SpeakerVolumeControl.dwControlID, 41u);
}

// A control that binds the real engine library from its system directory.
class RealEngineCreation : public PlayerTest {
  protected:
    TunebrixPlayer real{PlayerServices{&container, nullptr, nullptr, &multimedia}};
    testing_support::RecordingSink real_sink;
    void Create() {
        real.connection_point().Advise(real_sink);
        real.Initialize();
        real.InitProperties();
    }
};

TEST_F(RealEngineCreation, LoadsTheDeployedEngine) {
    Create();
    EXPECT_THAT(real_sink.log, IsEmpty());
    EXPECT_TRUE(real.poll_timer_enabled());
    real.Terminate();
    EXPECT_THAT(real_sink.log, IsEmpty());
}

TEST_F(RealEngineCreation, UnwritableEngineFileReportsTwice) {
    std::filesystem::create_directory(
        system_directory.engine());  // cannot be written, even by root
    Create();
    EXPECT_THAT(real_sink.log,
                ElementsAre("ReturnError 22009 Unable to create Tunebrix.dll", kCreationFailed));
    EXPECT_FALSE(real.poll_timer_enabled());
    EXPECT_EQ(real.state().MixerHandle, 0u);
}

TEST_F(RealEngineCreation, RefusesAnEngineOthersCouldHavePutThere) {
    std::filesystem::permissions(system_directory.path(), std::filesystem::perms(0775));
    Create();
    EXPECT_THAT(real_sink.log, ElementsAre(kCreationFailed));
}

TEST_F(RealEngineCreation, TextPretendingToBeTheEngineFailsOnce) {
    std::ofstream(system_directory.engine()) << "not a library";
    Create();
    EXPECT_THAT(real_sink.log, ElementsAre(kCreationFailed));
    real.Terminate();
    EXPECT_THAT(real_sink.log,
                ElementsAre(kCreationFailed, "ReturnError 22007 Error loading Tunebrix.dll"));
}

TEST(SystemDirectory, TooLongForItsBufferFailsCreationWritingNothing) {
    testing_support::ScopedSystemDirectory base;
    const auto deep = base.path() / std::string(200, 'd');
    ::setenv("TUNEBRIX_SYSTEM_DIR", deep.c_str(), 1);
    testing_support::FakeContainer container;
    multimedia::FakeMixer mixer;
    multimedia::Multimedia multimedia{mixer};
    TunebrixPlayer player(PlayerServices{&container, nullptr, nullptr, &multimedia});
    testing_support::RecordingSink sink;
    player.connection_point().Advise(sink);
    player.Initialize();
    EXPECT_THAT(sink.log, ElementsAre(kCreationFailed));
    EXPECT_FALSE(std::filesystem::exists(deep / "Tunebrix.dll"));
}

}  // namespace
}  // namespace tunebrix
