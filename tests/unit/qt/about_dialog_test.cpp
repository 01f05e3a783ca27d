// The about box on a Qt form: geometry in pixels at the screen's density,
// its flags and texts, and a fresh dialog for every call.
#include <gmock/gmock.h>

#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include "platform/container/qt/qt_form_window.h"
#include "qt_fixture.h"

namespace tunebrix {
namespace {

using testing_support::QtSiteTest;

// Twips / (1440 / dpi), halves to even.
struct Geometry {
    // Expected pixel layout of the dialog at one screen density: client size, label origins and
    // the OK button's rectangle.
    QSize client;
    QPoint title;
    QPoint version;
    QRect ok;
};
// At 96 DPI a pixel is 15 twips and at 120 DPI it is 12. The client's 4725 twips give 315 px at 96
// and 393.75, rounded to 394, at 120. The OK width of 975 twips gives 65 and 81.25, rounded to 81.
// Any other DPI fails the test and returns an all-empty geometry, so the comparisons that follow
// fail as well.
Geometry ExpectedAt(int dpi) {
    if (dpi == 96) return {{315, 169}, {16, 16}, {16, 48}, {228, 116, 65, 33}};
    if (dpi == 120) return {{394, 211}, {20, 20}, {20, 60}, {285, 145, 81, 41}};
    ADD_FAILURE() << "no expectations at " << dpi << " DPI";
    return {};
}

// Values copied out while the dialog is open, because the dialog no longer exists once
// ShowAboutBox has returned.
struct Seen {
    forms::WindowHandle handle = 0;
    Qt::WindowModality modality = Qt::NonModal;
    Qt::WindowFlags flags;
    QString title;
    QSize size;
    QSize minimum;
    QSize maximum;
    QRect frame;
    QRect screen;
    QString title_text;
    QFont title_font;
    QColor title_colour;
    QPoint title_pos;
    QString version_text;
    QFont version_font;
    QPoint version_pos;
    QString ok_text;
    QRect ok_geometry;
};

// Finds the controls by their object names. If any of them is missing, it records a failure and
// returns with only the window-level fields filled in.
Seen Inspect(qt::QtFormWindow& dialog) {
    Seen seen;
    seen.handle = dialog.handle();
    seen.modality = dialog.windowModality();
    seen.flags = dialog.windowFlags();
    seen.title = dialog.windowTitle();
    seen.size = dialog.size();
    seen.minimum = dialog.minimumSize();
    seen.maximum = dialog.maximumSize();
    seen.frame = dialog.frameGeometry();
    seen.screen = dialog.screen()->geometry();
    auto* title = dialog.findChild<QLabel*>("lblControl");
    auto* version = dialog.findChild<QLabel*>("lblCaption");
    auto* ok = dialog.findChild<QPushButton*>("cmdUnload");
    if (title == nullptr || version == nullptr || ok == nullptr) {
        ADD_FAILURE() << "a control of the form is missing";
        return seen;
    }
    seen.title_text = title->text();
    seen.title_font = title->font();
    seen.title_colour = title->palette().color(QPalette::WindowText);
    seen.title_pos = title->pos();
    seen.version_text = version->text();
    seen.version_font = version->font();
    seen.version_pos = version->pos();
    seen.ok_text = ok->text();
    seen.ok_geometry = ok->geometry();
    return seen;
}

// Runs ShowAboutBox; while it is open, looks at the dialog and closes it with
// `close` (the OK button or the close box). Answers what was seen.
Seen ShowAndClose(TunebrixPlayer& player, const std::function<void(qt::QtFormWindow&)>& close,
                  bool* returned_while_open) {
    // `seen` and `returned` are captured by reference in the lambda and read after ShowAboutBox
    // returns.
    Seen seen;
    bool returned = false;
    // The zero-delay timer runs only when an event loop processes events, so it fires inside the
    // dialog's modal loop while the dialog is open.
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<qt::QtFormWindow*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            ADD_FAILURE() << "no modal dialog is open";
            return;
        }
        // Waits until the dialog is exposed, so its geometry and frame reflect the window as
        // actually shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        *returned_while_open = returned;
        seen = Inspect(*dialog);
        close(*dialog);
    });
    player.ShowAboutBox();
    // Stays false until ShowAboutBox has returned, so a dialog that did not block would be seen as
    // `returned` true by the lambda.
    returned = true;
    return seen;
}

TEST_F(QtSiteTest, AboutBoxIsAFixedTopmostModalDialogLaidOutInPixels) {
    auto site = MakeSite();
    form.show();
    // Starts true, so if the timer lambda never runs, the EXPECT_FALSE below fails rather than
    // passing by default.
    bool returned_while_open = true;
    const Seen seen = ShowAndClose(
        site->player(),
        [](qt::QtFormWindow& dialog) { dialog.findChild<QPushButton*>("cmdUnload")->click(); },
        &returned_while_open);
    EXPECT_FALSE(returned_while_open);
    const Geometry expected = ExpectedAt(testing_support::ExpectedScreenDpi());

    EXPECT_EQ(seen.modality, Qt::ApplicationModal);
    EXPECT_TRUE(seen.flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(seen.flags.testFlag(Qt::WindowCloseButtonHint));
    // CustomizeWindowHint with only the close button hint gives a close box and no minimize or
    // maximize buttons.
    EXPECT_TRUE(seen.flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_FALSE(seen.flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(seen.flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(seen.title.isEmpty());
    EXPECT_EQ(seen.size, expected.client);
    EXPECT_EQ(seen.minimum, expected.client);  // fixed: it cannot be resized
    EXPECT_EQ(seen.maximum, expected.client);
    // Centred on the screen, frame included, to within the rounding of twips.
    EXPECT_NEAR(seen.frame.center().x(), seen.screen.center().x(), 1);
    EXPECT_NEAR(seen.frame.center().y(), seen.screen.center().y(), 1);

    EXPECT_EQ(seen.title_text, "Tunebrix Control");
    EXPECT_EQ(seen.title_font.pointSizeF(), 18.0);
    EXPECT_TRUE(seen.title_font.bold());
    // QFontInfo reports the family actually resolved, which is either Arial or Liberation Sans
    // where Arial is not installed.
    EXPECT_THAT(QFontInfo(seen.title_font).family().toStdString(),
                ::testing::AnyOf("Arial", "Liberation Sans"));
    EXPECT_EQ(seen.title_colour,
              QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight));
    EXPECT_EQ(seen.title_pos, expected.title);
    EXPECT_EQ(seen.version_text, "Version   1.0.00");
    EXPECT_EQ(seen.version_font.pointSizeF(), 9.75);
    EXPECT_TRUE(seen.version_font.bold());
    EXPECT_EQ(seen.version_pos, expected.version);
    EXPECT_EQ(seen.ok_text, "&OK");
    EXPECT_EQ(seen.ok_geometry, expected.ok);
    // Nothing was written to the fixture's log while the dialog was open and closed.
    EXPECT_TRUE(sink.log.empty());
}

TEST_F(QtSiteTest, EveryCallBuildsAFreshDialogAndTheCloseBoxEndsItToo) {
    auto site = MakeSite();
    form.show();
    bool returned_while_open = true;
    const Seen first = ShowAndClose(
        site->player(), [](qt::QtFormWindow& dialog) { dialog.close(); }, &returned_while_open);
    EXPECT_FALSE(returned_while_open);
    // No modal widget is left once the first call has returned.
    EXPECT_TRUE(QApplication::activeModalWidget() == nullptr);
    const Seen second = ShowAndClose(
        site->player(),
        [](qt::QtFormWindow& dialog) { dialog.findChild<QPushButton*>("cmdUnload")->click(); },
        &returned_while_open);
    EXPECT_FALSE(returned_while_open);
    EXPECT_NE(first.handle, 0);
    EXPECT_NE(second.handle, 0);
    // Different non-zero handles show that each call created its own window.
    EXPECT_NE(first.handle, second.handle);
    EXPECT_EQ(second.version_text, "Version   1.0.00");
    EXPECT_TRUE(second.flags.testFlag(Qt::WindowStaysOnTopHint));
    // Each dialog is gone once its call returned.
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_EQ(dynamic_cast<qt::QtFormWindow*>(widget), nullptr);
    // SetWindowPos returns 0 because the first dialog's handle no longer names a window that can
    // be moved.
    EXPECT_EQ(forms::SetWindowPos(first.handle, forms::kHwndTopmost, 0, 0, 1, 1, 0), 0);
}

}  // namespace
}  // namespace tunebrix
