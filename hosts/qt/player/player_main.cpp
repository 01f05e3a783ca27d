// tunebrix-player [FILE|DIR|PLAYLIST]... [--settings FILE] [--screenshot PNG]
#include <CLI/CLI.hpp>
#include <QApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "hosts/qt/player/mpris_service.h"
#include "hosts/qt/player/player_window.h"
#include "hosts/reasons/failure_reasons.h"
#include "hosts/reasons/version_text.h"
#include "tunebrix/player.h"

namespace {

// The versions, after a control without a window has checked and loaded the
// engine library.
int print_version() {
    int status = 0;
    try {
        tunebrix::Player player;
    } catch (const tunebrix::Error& error) {
        std::cerr << "tunebrix-player: error: " << error.code() << ": " << error.what();
        if (const auto problem = tunebrix::hosts::CreationProblem()) {
            std::cerr << ": " << problem->file << "; " << problem->reason;
        }
        std::cerr << '\n';
        status = 1;
    }
    std::cout << tunebrix::hosts::VersionText("tunebrix-player");
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"A small MP3 player on the Tunebrix control.", "tunebrix-player"};
    std::vector<std::string> files;
    std::string settings;
    std::string screenshot;
    cli.add_option("files", files,
                   "MP3 files, folders to search for them and M3U playlists, to queue and play");
    cli.add_option("--settings", settings,
                   "where the control's settings are kept (default: the user's config folder)");
    cli.add_option("--screenshot", screenshot,
                   "render the window to this PNG file and quit (works without a display); "
                   "without --settings, from fresh settings that are not kept");
    bool version = false;
    cli.add_flag("--version", version, "print the versions and the engine library in use");
    CLI11_PARSE(cli, argc, argv);
    if (version) return print_version();
    if (!screenshot.empty()) ::setenv("QT_QPA_PLATFORM", "offscreen", 0);

    QApplication app(argc, argv);
    QApplication::setApplicationName("tunebrix-player");
    // A screenshot leaves the user's settings and queue alone: it starts from
    // defaults in a folder removed at the end.
    QTemporaryDir screenshot_settings;
    if (settings.empty() && !screenshot.empty()) {
        if (!screenshot_settings.isValid()) {
            std::cerr << "tunebrix-player: cannot make a temporary folder for the settings\n";
            return 1;
        }
        settings = screenshot_settings.filePath("control-settings.json").toStdString();
    }
    if (settings.empty())
        settings = (QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
                    "/control-settings.json")
                       .toStdString();

    QStringList paths;
    // The desktop's launcher passes file:// URLs (%U).
    for (const std::string& file : files) {
        const QString given = QString::fromStdString(file);
        const QUrl url(given);
        paths << QFileInfo(url.isLocalFile() ? url.toLocalFile() : given).absoluteFilePath();
    }
    // A second start hands its files to the running window.
    if (screenshot.empty() && tunebrix::qt::HandOverToRunningPlayer(paths)) return 0;

    tunebrix::qt::PlayerWindow window(settings);
    // Media keys and the sound menu; the window works without a session bus.
    if (screenshot.empty()) (new tunebrix::qt::MprisService(window))->Register();
    window.show();
    if (!paths.isEmpty()) {
        const int first = window.state().Enqueue(paths, screenshot.empty());
        // A screenshot shows the first file open, without playing it.
        if (!screenshot.empty() && first >= 0) window.state().CueRow(first);
    }
    if (screenshot.empty()) return QApplication::exec();

    int status = 0;
    // After the first polls, so that the display shows the control's state.
    QTimer::singleShot(1000, [&] {
        if (!window.grab().save(QString::fromStdString(screenshot), "PNG")) {
            std::cerr << "tunebrix-player: cannot write " << screenshot << '\n';
            status = 1;
        }
        QApplication::quit();
    });
    QApplication::exec();
    return status;
}
