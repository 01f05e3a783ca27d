/*
 * Checks the headless container as a site on a message loop: sites sharing a loop, timers reached
 * only through their own site, pixel sizes turned into twips per axis, and property-change
 * notifications.
 */
#include "platform/container/headless_container.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tunebrix {
namespace {

TEST(HeadlessContainer, SitesOnOneLoopRunEachOthersTimersAndPosts) {
    HeadlessMessageLoop loop(HeadlessMessageLoop::ClockKind::Manual);
    HeadlessContainer first(loop);
    HeadlessContainer second(loop);
    std::vector<std::string> log;
    second.CreateTimer(100, [&] { log.push_back("second's tick"); });
    loop.Post(0, [&] { log.push_back("host message"); });
    // The host post at 0 runs before the tick falling due at 100, both in one pass.
    loop.Advance(100);
    // A control yielding through its own site runs everything on the thread.
    first.ProcessPendingMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"host message", "second's tick"}));
}

TEST(HeadlessContainer, SiteReachesOnlyItsOwnTimersAndStopsThemWhenReleased) {
    HeadlessMessageLoop loop(HeadlessMessageLoop::ClockKind::Manual);
    HeadlessContainer keeper(loop);
    int kept_ticks = 0;
    int gone_ticks = 0;
    const auto kept = keeper.CreateTimer(100, [&] { ++kept_ticks; });
    {
        HeadlessContainer released(loop);
        released.CreateTimer(100, [&] { ++gone_ticks; });
        // These calls name a timer of another site; the keeper still ticks three times, so they
        // change nothing.
        released.SetTimerEnabled(kept, false);
        released.DestroyTimer(kept);
    }
    // By now the released site's own timer is gone with it: 300 ms at a 100 ms interval gives the
    // kept timer 3 ticks and it none.
    loop.RunFor(300);
    EXPECT_EQ(kept_ticks, 3);
    EXPECT_EQ(gone_ticks, 0);
}

TEST(HeadlessContainer, StopTimersEndsTheSitesTicks) {
    // This container is built on its own clock kind, so it drives itself through RunFor.
    HeadlessContainer container(HeadlessContainer::ClockKind::Manual);
    int ticks = 0;
    const auto timer = container.CreateTimer(100, [&] { ++ticks; });
    container.StopTimers();
    EXPECT_FALSE(container.TimerEnabled(timer));
    container.RunFor(500);
    EXPECT_EQ(ticks, 0);
}

struct SizeCase {
    int dpi_x, dpi_y;
    int ask_w, ask_h;
    std::int32_t twips_w, twips_h;
};

class RequestSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(RequestSize, ConvertsPixelsWithEachAxisDensity) {
    const SizeCase c = GetParam();
    HeadlessContainer container(HeadlessContainer::ClockKind::Manual, c.dpi_x, c.dpi_y);
    int resizes = 0;
    container.SetResizeHandler([&] { ++resizes; });
    container.RequestSizePixels(c.ask_w, c.ask_h);
    // Twips are 1440 per inch: 48 px at 96 dpi is 720 twips and at 120 dpi is 576. With 96 by 120
    // dpi, 200 by 100 px gives 3000 by 1200.
    EXPECT_EQ(container.Extent(), (SizeTwips{c.twips_w, c.twips_h}));
    EXPECT_EQ(container.WidthPixels(), c.ask_w);
    EXPECT_EQ(container.HeightPixels(), c.ask_h);
    EXPECT_EQ(resizes, 1);
    // The same size again starts no resize.
    container.RequestSizePixels(c.ask_w, c.ask_h);
    EXPECT_EQ(resizes, 1);
}

INSTANTIATE_TEST_SUITE_P(Densities, RequestSize,
                         ::testing::Values(SizeCase{96, 96, 48, 48, 720, 720},
                                           SizeCase{120, 120, 48, 48, 576, 576},
                                           SizeCase{96, 120, 200, 100, 3000, 1200}));

TEST(HeadlessContainer, NotificationMarksModifiedAndReachesTheHandler) {
    HeadlessContainer container(HeadlessContainer::ClockKind::Manual);
    std::vector<std::string> seen;
    container.SetNotificationHandler([&](std::string_view name) { seen.emplace_back(name); });
    EXPECT_FALSE(container.modified());
    // Both the handler and the notifications log get the name passed here.
    container.PropertyChanged(0x68030002, "MP3PlayLong");
    EXPECT_TRUE(container.modified());
    EXPECT_EQ(seen, std::vector<std::string>{"MP3PlayLong"});
    EXPECT_EQ(container.notifications(), std::vector<std::string>{"MP3PlayLong"});
}

}  // namespace
}  // namespace tunebrix
