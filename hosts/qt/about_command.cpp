/*
 * Runs the `about` command: it parses --screenshot and --face, switches Qt to its offscreen
 * platform when only rendering is asked for, and creates a QApplication only when none exists yet.
 * It can save the control's 48 x 48 face, show the about box modally, or do both. For a
 * screenshot, a zero-delay timer queued before the modal loop grabs the dialog, writes the PNG and
 * unloads the dialog, so ShowModal returns without a user. The results combine into one exit
 * status, and `about` is registered among the CLI's added commands.
 */
#include "hosts/qt/about_command.h"

#include <CLI/CLI.hpp>
#include <QApplication>
#include <QTimer>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "about/frm_about.h"
#include "hosts/cli/commands/commands.h"
#include "platform/container/qt/qt_container.h"
#include "platform/container/qt/qt_form_window.h"

namespace tunebrix {

namespace {

// Any one of the three variables, when set and non-empty, counts as a display, so the offscreen
// setting made by the caller is enough on its own.
bool has_display() {
    for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(variable); value != nullptr && *value != '\0')
            return true;
    return false;
}

bool save_png(const QPixmap& pixmap, const std::string& file) {
    if (pixmap.save(QString::fromStdString(file), "PNG")) return true;
    std::cerr << "about: cannot write " << file << '\n';
    return false;
}

// Shows the about box; with a screenshot file, renders it there once it is
// on screen and closes it.
bool show_about_box(const std::string& screenshot) {
    qt::QtContainer container;
    forms::Form form = about::FrmAbout();
    bool saved = true;
    if (!screenshot.empty()) {
        // Fires only once ShowModal's loop is running. The by-reference capture holds because
        // ShowModal blocks here until the dialog is gone. If no QtFormWindow is the active modal
        // widget at that moment, the result is false.
        QTimer::singleShot(0, [&] {
            auto* dialog = dynamic_cast<qt::QtFormWindow*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                saved = false;
                return;
            }
            saved = save_png(dialog->grab(), screenshot);
            dialog->Unload();
        });
    }
    container.ShowModal(form);
    return saved;
}

}  // namespace

int run_about_command(int argc, char** argv) {
    CLI::App app{"Shows the control's about box.", "tunebrix about"};
    std::string screenshot;
    std::string face;
    app.add_option("--screenshot", screenshot, "render the about box to this PNG file");
    app.add_option("--face", face, "render the control's 48 x 48 face to this PNG file");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // app.exit prints the help or the error. Status 0 comes from a help request, and every
        // other parse failure is reported as 2.
        const int status = app.exit(error);
        return status == 0 ? 0 : 2;
    }

    const bool rendering_only = !screenshot.empty() || !face.empty();
    // Rendering needs no display: without one, Qt draws off screen.
    if (rendering_only) ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!has_display()) {
        std::cerr << "about: no display to show the about box on\n";
        return 1;
    }
    std::optional<QApplication> owned_app;
    // An application that already exists is reused; otherwise this one lives until the function
    // returns.
    if (QCoreApplication::instance() == nullptr) owned_app.emplace(argc, argv);

    bool ok = true;
    if (!face.empty()) {
        qt::ControlFace control_face(nullptr);
        control_face.ApplySize(48, 48);
        ok = save_png(control_face.grab(), face) && ok;
    }
    // The box is shown when a screenshot is wanted, or when neither option was given. The call
    // comes before `&& ok`, so it runs even when the face failed.
    if (!screenshot.empty() || !rendering_only) ok = show_about_box(screenshot) && ok;
    return ok ? 0 : 1;
}

namespace cli {

// `tunebrix about`, where the Qt host is built.
std::span<const Command> added_commands() {
    static constexpr Command kAbout[] = {
        {"about", run_about_command, "show the control's about box, or render it to PNG"}};
    return kAbout;
}

}  // namespace cli

}  // namespace tunebrix
