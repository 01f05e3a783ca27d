/*
 * These tests cover the control's lifetime. A resize always ends at 48 pixels square, given in
 * twips at the container's density. Creation initialises the engine only after one message pass,
 * and if the engine cannot be reached it reports once and turns polling off. Termination reports
 * when the engine cannot be reached for its shutdown.
 */
#include <gmock/gmock.h>

#include "player_fixture.h"

namespace tunebrix {
namespace {

using ::testing::ElementsAre;
using testing_support::PlayerTest;

struct DpiCase {
    int x;
    int y;
};
class ResizeTest : public PlayerTest, public ::testing::WithParamInterface<DpiCase> {};

TEST_P(ResizeTest, EndsAtFortyEightPixelsWhateverIsAsked) {
    CreateNew();
    container.dpi_x = GetParam().x;
    container.dpi_y = GetParam().y;
    container.SetExtent(SizeTwips{3000, 1500});  // the form asks for 200 x 100 pixels
    // The division is integer: 48 * 1440 / 96 = 720 and 48 * 1440 / 120 = 576 twips, each axis
    // with its own density.
    EXPECT_EQ(container.extent.width, 48 * 1440 / GetParam().x);
    EXPECT_EQ(container.extent.height, 48 * 1440 / GetParam().y);
    const int sets = container.extent_sets;
    player.Resize();  // the size it has already: nothing changes, no loop
    // Exactly two more extent sets show that resizing to the current size does not set off further
    // resizes.
    EXPECT_EQ(container.extent_sets, sets + 2);
}
INSTANTIATE_TEST_SUITE_P(Dpi, ResizeTest,
                         ::testing::Values(DpiCase{96, 96}, DpiCase{120, 120}, DpiCase{120, 96}));

TEST_F(PlayerTest, CreationThatCannotReachTheEngineReportsOnceAndStopsPolling) {
    // Only the engine's "init" fails. The single report shows creation does not retry, and both
    // the player's flag and the container's first timer stay disabled.
    engine.unreachable = {"init"};
    CreateNew();
    EXPECT_THAT(sink.log, ElementsAre("ReturnError 22007 Error extracting/loading Tunebrix.dll"));
    EXPECT_FALSE(player.poll_timer_enabled());
    EXPECT_FALSE(container.timers.begin()->second.enabled);
}

TEST_F(PlayerTest, CreationInitialisesTheEngineAfterOneMessagePass) {
    int passes_before_init = -1;
    // The engine's call count at the message pass must be 0, so no engine call comes before the
    // pass.
    container.on_pass = [&] { passes_before_init = static_cast<int>(engine.calls.size()); };
    CreateNew();
    EXPECT_EQ(passes_before_init, 0);
    EXPECT_EQ(engine.mode, 0);
    EXPECT_TRUE(player.poll_timer_enabled());
    EXPECT_TRUE(sink.log.empty());
}

TEST_F(PlayerTest, DestructionThatCannotReachTheEngineReports) {
    CreateNew();
    engine.unreachable = {"deinit"};
    player.Terminate();
    EXPECT_THAT(sink.log, ElementsAre("ReturnError 22007 Error loading Tunebrix.dll"));
}

}  // namespace
}  // namespace tunebrix
