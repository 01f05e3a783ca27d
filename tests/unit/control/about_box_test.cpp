// The about box without a display: its version line, its load handler against
// a window that records what is done to it, and the failures it swallows.
#include <gmock/gmock.h>

#include <cmath>
#include <stdexcept>

#include "about/frm_about.h"
#include "platform/container/headless_container.h"
#include "player_fixture.h"

namespace tunebrix {
namespace {

using ::testing::ElementsAre;
using testing_support::PlayerTest;

// Each case pairs a four-part FileVersion with the exact line VersionLine must give. The line is
// the major part, the minor part, a literal 0 and then the fourth part; the third part never
// shows, so {2, 10, 7, 3} gives "2.10.03" and {1, 0, 0, 12} gives "1.0.012".
struct VersionCase {
    FileVersion version;
    const char* line;
};
class VersionLineTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionLineTest, IsMajorMinorThenZeroAndRevision) {
    EXPECT_EQ(about::VersionLine(GetParam().version), GetParam().line);
}
INSTANTIATE_TEST_SUITE_P(Versions, VersionLineTest,
                         ::testing::Values(VersionCase{{1, 0, 0, 0}, "Version   1.0.00"},
                                           VersionCase{{1, 0, 0, 12}, "Version   1.0.012"},
                                           VersionCase{{1, 5, 0, 0}, "Version   1.5.00"},
                                           VersionCase{{2, 10, 7, 3},
                                                       "Version   2.10.03"}));  // build not shown

// This pins kFileVersion. Changing its major, minor or fourth part also breaks the load-handler
// and ShowAboutBox expectations below, which look for the same line.
TEST(FileVersionTest, TheLibraryIsVersionOne) {
    EXPECT_EQ(about::VersionLine(kFileVersion), "Version   1.0.00");
}

// A window at a given density whose frame adds a border and a title bar.
class RecordingWindow final : public forms::FormWindow, public forms::NativeWindow {
  public:
    // Twips per pixel is 1440 over the dots per inch, so 96 dpi gives 15 and 120 dpi gives 12.
    // Registering gives a handle that forms::SetWindowPos can find, and the destructor unregisters
    // it. texts starts as the form's design text and changes only through SetLabelText.
    RecordingWindow(const forms::Form& form, int dpi_x, int dpi_y)
        : form_(form), tppx_(1440.0 / dpi_x), tppy_(1440.0 / dpi_y) {
        handle_ = forms::RegisterWindow(*this);
        for (const auto& label : form.labels) texts.push_back(label.text);
    }
    ~RecordingWindow() { forms::UnregisterWindow(handle_); }

    forms::WindowHandle handle() const override { return handle_; }
    double TwipsPerPixelX() const override { return tppx_; }
    double TwipsPerPixelY() const override { return tppy_; }
    // The border goes on both axes and the title bar only on the height. A 4725 x 2535 client
    // therefore gives 4815 x 2925 twips, the outer size the load handler sizes and centres by.
    SizeTwips OuterSize() const override {
        return {form_.client.width + kFrameTwips, form_.client.height + kFrameTwips + kTitleTwips};
    }
    // The screen size is fixed in twips, so the centring expected below does not depend on the
    // density under test.
    SizeTwips ScreenSize() const override { return {19200, 14400}; }
    void Move(double left, double top) override { moved_to = {left, top}; }
    // Labels are matched by name, so an unknown name changes nothing and every label with that
    // name is changed.
    void SetLabelText(std::string_view label, std::string_view text) override {
        for (std::size_t i = 0; i < form_.labels.size(); ++i)
            if (form_.labels[i].name == label) texts[i] = std::string(text);
    }
    void Unload() override { unloaded = true; }

    // These native calls only record what they are asked to do; SetWindowPosTest reads them back
    // to see which parts a flag suppressed.
    void SetTopmost(bool on) override { topmost = on; }
    void MoveTo(int x, int y) override { pos_px = {x, y}; }
    void ResizeOuter(int w, int h) override { outer_px = {w, h}; }

    static constexpr int kFrameTwips = 90;
    static constexpr int kTitleTwips = 300;
    std::vector<std::string> texts;
    // A pair still at -1, -1 means the call never came.
    std::pair<double, double> moved_to{-1, -1};
    std::pair<int, int> pos_px{-1, -1};
    std::pair<int, int> outer_px{-1, -1};
    bool topmost = false;
    bool unloaded = false;

  private:
    // The form is held by reference, so it must outlive the window; every test here declares the
    // form first.
    const forms::Form& form_;
    double tppx_;
    double tppy_;
    forms::WindowHandle handle_;
};

TEST(FrmAboutTest, LayoutInTwips) {
    const forms::Form form = about::FrmAbout();
    EXPECT_EQ(form.caption, "");
    EXPECT_TRUE(form.control_box);
    EXPECT_FALSE(form.min_button);
    EXPECT_FALSE(form.max_button);
    EXPECT_FALSE(form.show_in_taskbar);
    EXPECT_EQ(form.client, (SizeTwips{4725, 2535}));
    ASSERT_EQ(form.labels.size(), 2u);
    const forms::Label& title = form.labels[0];
    EXPECT_EQ(title.name, "lblControl");
    EXPECT_EQ(title.text, "Tunebrix Control");
    EXPECT_EQ(title.font.name, "Arial");
    EXPECT_EQ(title.font.points, 18);
    EXPECT_TRUE(title.font.bold);
    EXPECT_EQ(title.fore_colour, forms::SystemColour::ActiveCaption);
    EXPECT_TRUE(title.transparent && title.auto_size);
    EXPECT_EQ(std::make_pair(title.rect.left, title.rect.top), std::make_pair(240, 240));
    const forms::Label& caption = form.labels[1];
    EXPECT_EQ(caption.name, "lblCaption");
    EXPECT_EQ(caption.text, "#");
    EXPECT_EQ(caption.font.points, 9.75);
    EXPECT_TRUE(caption.font.bold);
    // The caption, unlike the title's ActiveCaption, has no foreground colour set.
    EXPECT_FALSE(caption.fore_colour.has_value());
    EXPECT_EQ(std::make_pair(caption.rect.left, caption.rect.top), std::make_pair(240, 720));
    ASSERT_EQ(form.buttons.size(), 1u);
    // The button's caption is "&OK", but clicks reach the form by the name cmdUnload.
    EXPECT_EQ(form.buttons[0].caption, "&OK");
    EXPECT_EQ(form.buttons[0].rect.left, 3420);
    EXPECT_EQ(form.buttons[0].rect.top, 1740);
    EXPECT_EQ(form.buttons[0].rect.width, 975);
    EXPECT_EQ(form.buttons[0].rect.height, 495);
}

// At 96 dpi each axis has 15 twips per pixel, so the outer 4815 x 2925 twips become 321 x 195
// pixels.
struct LoadCase {
    int dpi_x;
    int dpi_y;
    std::pair<int, int> outer_px;  // outer twips / twips per pixel, halves to even
};
class FrmAboutLoadTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(FrmAboutLoadTest, MakesTheWindowTopmostAtItsSizeCentresItAndShowsTheVersion) {
    forms::Form form = about::FrmAbout();
    RecordingWindow window(form, GetParam().dpi_x, GetParam().dpi_y);
    // The handler is called directly, so this checks the handler alone. It sets the window topmost
    // at pixel 0,0 with its outer size in pixels, moves it to the centre in twips and writes the
    // version into the caption label.
    form.on_load(window);
    EXPECT_TRUE(window.topmost);
    EXPECT_EQ(window.pos_px, std::make_pair(0, 0));
    EXPECT_EQ(window.outer_px, GetParam().outer_px);
    // Outer 4815 x 2925 twips on a 19200 x 14400 screen.
    EXPECT_EQ(window.moved_to, std::make_pair(7192.5, 5737.5));
    EXPECT_THAT(window.texts, ElementsAre("Tunebrix Control", "Version   1.0.00"));
    EXPECT_FALSE(window.unloaded);
    // Until this click nothing unloads the window.
    form.on_click(window, "cmdUnload");
    EXPECT_TRUE(window.unloaded);
}
INSTANTIATE_TEST_SUITE_P(Dpi, FrmAboutLoadTest,
                         ::testing::Values(LoadCase{96, 96, {321, 195}},
                                           // 401.25 x 243.75
                                           LoadCase{120, 120, {401, 244}},
                                           // 4815 / 10 = 481.5 goes to the even 482
                                           LoadCase{144, 96, {482, 195}}));

TEST_F(PlayerTest, ShowAboutBoxShowsAFreshFormEveryCall) {
    CreateNew();
    std::vector<std::vector<std::string>> shown;
    // on_modal runs where a modal loop would, so the load handler runs on a recording window at 96
    // dpi for each call.
    container.on_modal = [&](forms::Form& form) {
        RecordingWindow window(form, 96, 96);
        form.on_load(window);
        shown.push_back(window.texts);
        // The form's own design text is back for the next call.
        EXPECT_EQ(form.labels[1].text, "#");
    };
    player.ShowAboutBox();
    player.ShowAboutBox();
    // Two calls give two modal shows, and neither raises an event in the sink.
    EXPECT_EQ(container.modal_forms, 2);
    EXPECT_THAT(shown, ElementsAre(ElementsAre("Tunebrix Control", "Version   1.0.00"),
                                   ElementsAre("Tunebrix Control", "Version   1.0.00")));
    EXPECT_TRUE(sink.log.empty());
}

TEST_F(PlayerTest, ShowAboutBoxSwallowsAFailingForm) {
    CreateNew();
    // The container throws instead of showing the form. ShowAboutBox must neither pass the
    // exception on nor raise an error event.
    container.on_modal = [](forms::Form&) { throw std::runtime_error("window refused"); };
    EXPECT_NO_THROW(player.ShowAboutBox());
    EXPECT_TRUE(sink.log.empty());
    std::int32_t start = 1500;
    player.put_MP3PlayStartPosition(start);  // still usable
    EXPECT_EQ(player.get_MP3PlayStartPosition(), 1500);
}

// With no display, HeadlessContainer's ShowModal throws runtime_error. A player built on that
// container still answers ShowAboutBox quietly, after full creation with a sink attached.
TEST(AboutBoxHeadlessTest, AContainerWithoutDisplayRefusesAndTheControlStaysQuiet) {
    testing_support::ScopedSystemDirectory system_directory;
    HeadlessContainer container;
    forms::Form form = about::FrmAbout();
    EXPECT_THROW(container.ShowModal(form), std::runtime_error);
    testing_support::FakeEngine engine;
    multimedia::FakeMixer mixer;
    multimedia::Multimedia multimedia{mixer};
    TunebrixPlayer player{PlayerServices{&container, &engine, nullptr, &multimedia}};
    testing_support::RecordingSink sink;
    player.connection_point().Advise(sink);
    player.Initialize();
    player.InitProperties();
    EXPECT_NO_THROW(player.ShowAboutBox());
    EXPECT_TRUE(sink.log.empty());
}

// SetWindowPos gives 0 for a handle no window registered and 1 otherwise. kSwpNoSize keeps the
// size, kSwpNoZOrder keeps the topmost state and kSwpNoMove keeps the position.
TEST(SetWindowPosTest, UnknownWindowFailsAndFlagsKeepWhatTheySay) {
    forms::Form form = about::FrmAbout();
    RecordingWindow window(form, 96, 96);
    // No window in this test registered a handle 1000 above this one.
    EXPECT_EQ(forms::SetWindowPos(window.handle() + 1000, forms::kHwndTopmost, 1, 2, 3, 4, 0), 0);
    EXPECT_EQ(forms::SetWindowPos(window.handle(), forms::kHwndTopmost, 5, 6, 7, 8,
                                  forms::kSwpNoSize | forms::kSwpNoZOrder),
              1);
    EXPECT_FALSE(window.topmost);
    EXPECT_EQ(window.pos_px, std::make_pair(5, 6));
    EXPECT_EQ(window.outer_px, std::make_pair(-1, -1));
    // Only the topmost state and the size change here, so the position stays at the earlier 5, 6.
    EXPECT_EQ(
        forms::SetWindowPos(window.handle(), forms::kHwndTopmost, 9, 9, 10, 11, forms::kSwpNoMove),
        1);
    EXPECT_TRUE(window.topmost);
    EXPECT_EQ(window.pos_px, std::make_pair(5, 6));
    EXPECT_EQ(window.outer_px, std::make_pair(10, 11));
    // kHwndNoTopmost clears the topmost state even when both the move and the resize are
    // suppressed.
    EXPECT_EQ(forms::SetWindowPos(window.handle(), forms::kHwndNoTopmost, 0, 0, 0, 0,
                                  forms::kSwpNoMove | forms::kSwpNoSize),
              1);
    EXPECT_FALSE(window.topmost);
}

}  // namespace
}  // namespace tunebrix
