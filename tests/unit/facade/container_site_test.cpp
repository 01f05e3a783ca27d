/*
 * Drives ContainerSite through a HeadlessContainer on a manual clock, with FakeEngine and a
 * FakeMixer-backed Multimedia passed in through PlayerServices, and checks what Create, Save,
 * Advise, Unadvise, Release and destruction do. Create moves the container from its design extent
 * to the control's 48 by 48 pixel size, may load a property bag, and may connect an event sink.
 * Engine calls listed in engine.unreachable fail, and those failures appear as ReturnError entries
 * in the RecordingSink log. Each TEST_F builds a new fixture, so container, engine and sink start
 * unused.
 */
#include "facade/container_site.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <optional>

#include "fake_engine.h"
#include "platform/container/headless_container.h"
#include "platform/container/json_property_bag.h"
#include "platform/multimedia/fake_mixer.h"
#include "player_fixture.h"
#include "tunebrix/automation_error.h"

namespace tunebrix {
namespace {

using ::testing::ElementsAre;
using testing_support::FakeEngine;
using testing_support::RecordingSink;
using testing_support::ScopedSystemDirectory;

// 720 twips at 1440 twips per inch is half an inch, which at 96 DPI is 48 pixels.
constexpr SizeTwips kFortyEightPixels{720, 720};  // at 96 DPI
constexpr SizeTwips kDesignSize{1605, 1590};

class ContainerSiteTest : public ::testing::Test {
  protected:
    // Counts recorded engine calls whose text begins with name, so a prefix such as "deinit" also
    // matches any longer call text that starts with it.
    std::size_t EngineCalls(std::string_view name) const {
        return std::ranges::count_if(
            engine.calls, [&](const std::string& call) { return call.starts_with(name); });
    }

    ScopedSystemDirectory system_directory;
    // Members are built in declaration order, so site, declared last, gets a container and
    // services that already exist, and it is destroyed first while they are still alive.
    HeadlessContainer container{HeadlessContainer::ClockKind::Manual};
    FakeEngine engine;
    multimedia::FakeMixer mixer;
    multimedia::Multimedia multimedia{mixer};
    RecordingSink sink;
    ContainerSite site{container, PlayerServices{nullptr, &engine, nullptr, &multimedia}};
};

TEST_F(ContainerSiteTest, CreationReportsReachTheEventsGivenWithIt) {
    // Making init fail makes Create report an error; the sink given to Create must already be
    // connected when that report is raised for it to reach the log.
    engine.unreachable = {"init"};
    site.Create(&sink);
    EXPECT_THAT(sink.log, ElementsAre("ReturnError 22007 Error extracting/loading Tunebrix.dll"));
}

TEST_F(ContainerSiteTest, CreationSizesTheControlInItsContainer) {
    ASSERT_EQ(container.Extent(), kDesignSize);
    site.Create(nullptr);
    EXPECT_EQ(container.Extent(), kFortyEightPixels);
    // The container's later size requests still reach the control.
    container.RequestSizePixels(200, 100);
    EXPECT_EQ(container.Extent(), kFortyEightPixels);
}

// The fourth argument to Create runs inside Create; the readings taken in it show it runs before
// the control applies its own size, and that a request made then is overridden.
TEST_F(ContainerSiteTest, TheLayoutRunsBeforeTheSizingAndReachesTheControl) {
    std::optional<SizeTwips> before;
    std::optional<SizeTwips> after;
    site.Create(nullptr, nullptr, ContainerSite::UnreadableSaved::Report, [&] {
        before = container.Extent();
        container.RequestSizePixels(200, 100);
        after = container.Extent();
    });
    EXPECT_EQ(before, kDesignSize);
    EXPECT_EQ(after, kFortyEightPixels);  // the control keeps its own size
    EXPECT_EQ(container.Extent(), kFortyEightPixels);
}

struct SavedCase {
    const char* name;
    bool start_position_unreadable;
    ContainerSite::UnreadableSaved unreadable;
    std::optional<std::int32_t> priority;  // none: a new instance's
    bool throws;
};

void PrintTo(const SavedCase& c, std::ostream* os) {
    *os << c.name;
}

class ContainerSiteSavedTest : public ContainerSiteTest,
                               public ::testing::WithParamInterface<SavedCase> {};

TEST_P(ContainerSiteSavedTest, LoadsTheBagOrStartsAsANewInstance) {
    const SavedCase& c = GetParam();
    JsonPropertyBag saved;
    saved.Write("MP3SetPlayerPriority", Variant(std::int32_t{2}));
    saved.Write("MP3PlayStartPosition",
                c.start_position_unreadable ? Variant(u"not a number") : Variant(std::int32_t{7}));
    // Under Report an unreadable start position makes Create throw AutomationError after priority
    // 2 was already loaded; under StartAnew the bag is dropped and the control takes a new
    // instance's values.
    if (c.throws)
        EXPECT_THROW(site.Create(nullptr, &saved, c.unreadable), AutomationError);
    else
        site.Create(nullptr, &saved, c.unreadable);

    // Whatever the bag held, the control is sized and running.
    EXPECT_EQ(container.Extent(), kFortyEightPixels);
    // A second site on its own container and engine supplies the priority a new instance starts
    // with, which the StartAnew case expects.
    HeadlessContainer fresh_container{HeadlessContainer::ClockKind::Manual};
    FakeEngine fresh_engine;
    ContainerSite fresh{fresh_container,
                        PlayerServices{nullptr, &fresh_engine, nullptr, &multimedia}};
    fresh.Create(nullptr);
    const ControlState& state = site.control().state();
    EXPECT_EQ(state.MP3SetPlayerPriority,
              c.priority.value_or(fresh.control().state().MP3SetPlayerPriority));
    // No mode gives a known start position for an unreadable value, so only the readable case
    // checks 7.
    if (!c.start_position_unreadable) {
        EXPECT_EQ(state.MP3PlayStartPosition, 7);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContainerSiteSavedTest,
    ::testing::Values(
        SavedCase{"Readable", false, ContainerSite::UnreadableSaved::Report, 2, false},
        // Loading stops at the bad value; what came before it stays.
        SavedCase{"UnreadableReported", true, ContainerSite::UnreadableSaved::Report, 2, true},
        SavedCase{"UnreadableStartsAnew", true, ContainerSite::UnreadableSaved::StartAnew,
                  std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContainerSiteTest, SaveWritesWhatWasLoaded) {
    JsonPropertyBag saved;
    saved.Write("MP3SetPlayerPriority", Variant(std::int32_t{2}));
    site.Create(nullptr, &saved);
    JsonPropertyBag written;
    site.Save(written);
    ASSERT_TRUE(written.Read("MP3SetPlayerPriority"));
    EXPECT_EQ(written.Read("MP3SetPlayerPriority")->to_i4(), 2);
}

TEST_F(ContainerSiteTest, ReleaseTerminatesOnceAndLetsGoOfTheContainer) {
    site.Create(nullptr);
    // The second Release must do nothing more: deinit is counted once.
    site.Release();
    site.Release();
    EXPECT_EQ(EngineCalls("deinit"), 1u);
    // The container's size requests no longer reach the control.
    container.RequestSizePixels(200, 100);
    // After Release the container's extent follows its own size requests again.
    EXPECT_NE(container.Extent(), kFortyEightPixels);
}

TEST_F(ContainerSiteTest, ReleaseReportsToTheEventsBeforeItDisconnectsThem) {
    site.Create(&sink);
    // Set after Create so only the deinit during Release fails; the logged entry shows the sink
    // was still connected when that failure was reported.
    engine.unreachable = {"deinit"};
    site.Release();
    EXPECT_THAT(sink.log, ElementsAre("ReturnError 22007 Error loading Tunebrix.dll"));
}

TEST_F(ContainerSiteTest, AdvisingTwiceConnectsOnce) {
    site.Create(nullptr);
    // A second Advise with the same sink adds no connection, so one failure yields one log entry.
    site.Advise(sink);
    site.Advise(sink);
    engine.unreachable = {"deinit"};
    site.Release();
    EXPECT_EQ(sink.log.size(), 1u);
}

TEST_F(ContainerSiteTest, UnadvisedEventsReachNoOne) {
    site.Create(&sink);
    site.Unadvise();
    engine.unreachable = {"deinit"};
    site.Release();
    EXPECT_TRUE(sink.log.empty());
}

TEST_F(ContainerSiteTest, DestroyingTheSiteReleasesTheControl) {
    {
        HeadlessContainer own{HeadlessContainer::ClockKind::Manual};
        ContainerSite scoped{own, PlayerServices{nullptr, &engine, nullptr, &multimedia}};
        scoped.Create(&sink);
        // Leaving the scope destroys scoped before own, and that destruction runs the same deinit
        // as Release, so its failure reaches the sink.
        engine.unreachable = {"deinit"};
    }
    EXPECT_THAT(sink.log, ElementsAre("ReturnError 22007 Error loading Tunebrix.dll"));
}

}  // namespace
}  // namespace tunebrix
