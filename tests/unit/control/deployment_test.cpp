/*
 * Control creation puts the engine library into the system directory: a missing copy is written
 * from the image in the control's resources, and failures reach the event sink as ReturnError
 * lines. Tests on the PlayerTest fixture run with its fake engine, and a present file is kept as
 * it is unless it is marked hidden or system. RealEngineCreation builds a player with no engine
 * service, which binds the real library. A copy that differs from the image is then written again,
 * and a directory others can write is refused with a reason that LastEngineLoadProblem keeps.
 */
#include <gmock/gmock.h>
#include <sys/xattr.h>

#include <fstream>
#include <iterator>

#include "control/control_resources.h"
#include "engine/engine_library.h"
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

// The image is copied out of its resource so it can be compared byte for byte with the file on
// disk.
std::string EngineImage() {
    const auto image = kernel::LoadResourceData(ControlResources(), "bytes", "mp3bytes");
    return std::string(reinterpret_cast<const char*>(image.data()), image.size());
}

constexpr const char* kCreationFailed = "ReturnError 22007 Error extracting/loading Tunebrix.dll";

TEST_F(PlayerTest, CreationDeploysTheEngineIntoAnEmptySystemDirectory) {
    // A guard against an empty or near-empty resource, which would make the comparison below
    // meaningless.
    ASSERT_GT(EngineImage().size(), 10000u);
    CreateNew();
    EXPECT_EQ(ReadAll(system_directory.engine()), EngineImage());
    // After deploying, creation leaves the process's current directory at the system directory.
    EXPECT_EQ(std::filesystem::current_path(), system_directory.path());
    EXPECT_THAT(sink.log, IsEmpty());
}

TEST_F(PlayerTest, PresentEngineIsUsedAsItIs) {
    // The file's content is nothing like the image, yet with the fake engine it survives creation
    // unchanged, and the current directory is left alone.
    std::ofstream(system_directory.engine()) << "already here";
    const auto cwd = std::filesystem::current_path();
    CreateNew();
    EXPECT_EQ(ReadAll(system_directory.engine()), "already here");
    EXPECT_EQ(std::filesystem::current_path(), cwd);
}

TEST_F(PlayerTest, HiddenOrSystemEngineIsWrittenAgainAndCut) {
    // The attribute values follow the test's name: hidden or system. Each file is 5000 bytes
    // longer than the image, so rewriting it must also shorten it. The value length of 3 includes
    // the terminating zero.
    for (const char* bits : {"0x2", "0x4"}) {
        std::ofstream(system_directory.engine()) << std::string(EngineImage().size() + 5000, 'x');
        ASSERT_EQ(::setxattr(system_directory.engine().c_str(), "user.DOSATTRIB", bits, 3, 0), 0);
        player.Initialize();
        EXPECT_EQ(ReadAll(system_directory.engine()), EngineImage()) << bits;
    }
}

// Only a speakers line with a volume control is added, so speaker control is reported available
// and the peak meter is not. The control id 41 is kept in the player's state.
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
    // No engine service is given, so this player binds the real library from the system directory.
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

// Nothing can open a directory at the engine's path for writing. Creation reports 22009 and then
// the general 22007, leaves the poll timer off and never opens the mixer.
TEST_F(RealEngineCreation, UnwritableEngineFileReportsTwice) {
    std::filesystem::create_directory(
        system_directory.engine());  // cannot be written, even by root
    Create();
    EXPECT_THAT(real_sink.log,
                ElementsAre("ReturnError 22009 Unable to create Tunebrix.dll", kCreationFailed));
    EXPECT_FALSE(real.poll_timer_enabled());
    EXPECT_EQ(real.state().MixerHandle, 0u);
}

// The image is right but the directory is group-writable (0775). The library is refused, and
// Terminate reports once more with its own 22007 line.
TEST_F(RealEngineCreation, RefusesAnEngineOthersCouldHavePutThere) {
    std::ofstream(system_directory.engine()) << EngineImage();
    std::filesystem::permissions(system_directory.path(), std::filesystem::perms(0775));
    Create();
    EXPECT_THAT(real_sink.log, ElementsAre(kCreationFailed));
    // The control's report stays as it is; the reason is there for the hosts.
    const auto problem = LastEngineLoadProblem();
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->file, system_directory.engine().string());
    EXPECT_THAT(problem->reason, ::testing::HasSubstr("is writable by its group"));
    real.Terminate();
    EXPECT_THAT(real_sink.log,
                ElementsAre(kCreationFailed, "ReturnError 22007 Error loading Tunebrix.dll"));
}

// A copy cut short, emptied or overwritten (a damaged disk, an older version
// left after an upgrade) is never run: it is written again from the image,
// and the control loads that.
TEST_F(RealEngineCreation, ACopyThatDiffersIsWrittenAgainAndLoads) {
    const std::string image = EngineImage();
    for (const std::string& copy :
         {image.substr(0, image.size() / 3), std::string(), std::string("not a library")}) {
        // A new file: the one loaded before stays mapped in this process.
        std::filesystem::remove(system_directory.engine());
        std::ofstream(system_directory.engine(), std::ios::binary) << copy;
        // Each copy gets a fresh control and sink, so each run of creation is checked on its own.
        TunebrixPlayer control{PlayerServices{&container, nullptr, nullptr, &multimedia}};
        testing_support::RecordingSink control_sink;
        control.connection_point().Advise(control_sink);
        control.Initialize();
        EXPECT_THAT(control_sink.log, IsEmpty()) << copy.size();
        EXPECT_TRUE(control.poll_timer_enabled());
        EXPECT_EQ(ReadAll(system_directory.engine()), image);
        control.Terminate();
    }
    // After the last round the loaded library is the one in the system directory, and no refusal
    // is left recorded.
    EXPECT_EQ(LoadedEnginePath(), system_directory.engine().string());
    EXPECT_FALSE(LastEngineLoadProblem().has_value());
}

// A 200-character directory name makes the system directory too long for its buffer. Creation
// reports only 22007, and no engine file appears.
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
