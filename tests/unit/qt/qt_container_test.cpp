// The Qt container: the face's fixed size, the timer on the Qt event loop,
// one pass of the loop, notifications and the settings saved with the form.
#include <gmock/gmock.h>

#include <QImage>
#include <QTimer>
#include <algorithm>
#include <thread>

#include "platform/container/qt/face_image.h"
#include "qt_fixture.h"

namespace tunebrix {
namespace {

using testing_support::QtSiteTest;

// The form is shown at 400x300, yet the face must stay 48x48 pixels. The container's extent is
// those 48 pixels in twips at the run's DPI: 48*1440/96 = 720 at 96 DPI, or 576 at 120 DPI.
TEST_F(QtSiteTest, FaceStaysFortyEightPixelsWhateverTheFormAsks) {
    auto site = MakeSite();
    form.resize(400, 300);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const int dpi = testing_support::ExpectedScreenDpi();
    const std::int32_t twips = 48 * 1440 / dpi;
    EXPECT_EQ(site->face()->size(), QSize(48, 48));
    EXPECT_EQ(site->container().Extent(), (SizeTwips{twips, twips}));

    // processEvents lets any queued layout or resize handling run before the size is checked
    // again.
    site->face()->resize(200, 100);  // the form lays the control out bigger
    QCoreApplication::processEvents();
    EXPECT_EQ(site->face()->size(), QSize(48, 48));
    // An explicit size request from the container is ignored too, and the extent in twips is
    // unchanged.
    site->container().RequestSizePixels(10, 300);
    EXPECT_EQ(site->face()->size(), QSize(48, 48));
    EXPECT_EQ(site->container().Extent(), (SizeTwips{twips, twips}));
    // The sink received nothing through all these resizes.
    EXPECT_TRUE(sink.log.empty());
}

TEST_F(QtSiteTest, FaceShowsThePictureOnWhite) {
    auto site = MakeSite();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Grabs what the widget actually painted and converts it to RGB888 before comparing pixel by
    // pixel.
    const QImage shown = site->face()->grab().toImage().convertToFormat(QImage::Format_RGB888);
    const QImage picture = qt::ToQImage(images::Face());
    ASSERT_EQ(shown.size(), QSize(48, 48));
    int differing = 0;
    int coloured = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            differing += shown.pixel(x, y) != picture.pixel(x, y);
            coloured += shown.pixel(x, y) != QColor(Qt::white).rgb();
        }
    }
    EXPECT_EQ(differing, 0);
    // Every pixel must match the picture, and more than 1152 of the 2304 must be non-white.
    EXPECT_GT(coloured, 48 * 48 / 2);  // a picture, not a blank square
}

TEST_F(QtSiteTest, PollTicksArriveOnTheQtLoop) {
    auto site = MakeSite();
    // Counts GetPlayerMode calls reaching the fake engine; the test takes each one as a poll tick.
    const auto polls = [&] {
        return std::count(engine.calls.begin(), engine.calls.end(), "GetPlayerMode");
    };
    const auto before = polls();
    // Only the Qt loop runs here; nothing calls the control.
    EXPECT_TRUE(QTest::qWaitFor([&] { return polls() >= before + 2; }, 10000));
    EXPECT_TRUE(site->player().poll_timer_enabled());
}

TEST_F(QtSiteTest, FailedCreationLeavesTheTimerSilent) {
    // Making "init" unreachable makes creation fail. The poll timer must then be off, and no
    // GetPlayerMode may reach the engine during the 800 ms wait.
    engine.unreachable = {"init"};
    auto site = MakeSite();
    EXPECT_FALSE(site->player().poll_timer_enabled());
    engine.calls.clear();
    QTest::qWait(800);  // more than two poll intervals
    EXPECT_EQ(std::count(engine.calls.begin(), engine.calls.end(), "GetPlayerMode"), 0);
}

TEST(QtContainerTest, ATickNeverRunsInsideItselfAndDestroyedTimersStop) {
    qt::QtContainer container;
    int depth = 0;
    int deepest = 0;
    int ticks = 0;
    Container::TimerId id = 0;
    // The timer fires every 1 ms, while the callback sleeps 5 ms and then pumps the loop, so the
    // timer is due again inside its own tick. deepest staying 1 shows a running tick is never
    // re-entered. id is captured by reference, so the callback sees the value assigned here.
    id = container.CreateTimer(1, [&] {
        ++ticks;
        deepest = std::max(deepest, ++depth);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        container.ProcessPendingMessages();  // the timer is due again in here
        --depth;
        // The timer is destroyed from inside its third tick. The 50 ms wait afterwards gives any
        // stray tick time to show up as a fourth.
        if (ticks == 3) container.DestroyTimer(id);
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 10000));
    QTest::qWait(50);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(deepest, 1);
}

TEST(QtContainerTest, ProcessPendingMessagesRunsWhatWasPosted) {
    qt::QtContainer container;
    bool ran = false;
    // A zero-interval single shot is only posted; it must not run until ProcessPendingMessages
    // pumps the loop.
    QTimer::singleShot(0, [&] { ran = true; });
    EXPECT_FALSE(ran);
    container.ProcessPendingMessages();
    EXPECT_TRUE(ran);
}

TEST_F(QtSiteTest, ChangedSettingsAreSavedWithTheFormAndLoadedAgain) {
    const std::filesystem::path settings = system_directory.path() / "form" / "settings.json";
    std::vector<std::string> notified;
    {
        auto site = MakeSite(settings);
        site->container().SetNotificationHandler(
            [&](std::string_view name) { notified.emplace_back(name); });
        EXPECT_FALSE(site->container().modified());
        site->player().put_MP3PlayStartPosition(1500);
        site->player().put_MP3SetPlayerPriority(2);
        EXPECT_TRUE(site->container().modified());
    }
    EXPECT_THAT(notified, ::testing::ElementsAre("MP3PlayStartPosition", "MP3SetPlayerPriority"));
    ASSERT_TRUE(std::filesystem::exists(settings));
    // A new site given the same file must load the saved values back.
    auto site = MakeSite(settings);
    EXPECT_EQ(site->player().get_MP3PlayStartPosition(), 1500);
    EXPECT_EQ(site->player().get_MP3SetPlayerPriority(), 2);
}

TEST_F(QtSiteTest, UnchangedSettingsWriteNoFile) {
    const std::filesystem::path settings = system_directory.path() / "settings.json";
    // A site created and destroyed with no changed settings must leave no settings file behind.
    MakeSite(settings).reset();
    EXPECT_FALSE(std::filesystem::exists(settings));
}

}  // namespace
}  // namespace tunebrix
