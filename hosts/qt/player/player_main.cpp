// tunebrix-player [FILE|DIR]... [--settings FILE] [--screenshot PNG]
#include <CLI/CLI.hpp>
#include <QApplication>
#include <QStandardPaths>
#include <QTimer>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "hosts/qt/player/player_window.h"

int main(int argc, char** argv) {
    CLI::App cli{"A small MP3 player on the Tunebrix control.", "tunebrix-player"};
    std::vector<std::string> files;
    std::string settings;
    std::string screenshot;
    cli.add_option("files", files, "MP3 files, and folders to search for them, to queue and play");
    cli.add_option("--settings", settings,
                   "where the control's settings are kept (default: the user's config folder)");
    cli.add_option("--screenshot", screenshot,
                   "render the window to this PNG file and quit (works without a display)");
    CLI11_PARSE(cli, argc, argv);
    if (!screenshot.empty()) ::setenv("QT_QPA_PLATFORM", "offscreen", 0);

    QApplication app(argc, argv);
    QApplication::setApplicationName("tunebrix-player");
    if (settings.empty())
        settings = (QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
                    "/control-settings.json")
                       .toStdString();

    tunebrix::qt::PlayerWindow window(settings);
    window.show();
    QStringList paths;
    for (const std::string& file : files) paths << QString::fromStdString(file);
    // A screenshot shows the queue without playing it.
    if (!paths.isEmpty()) window.Enqueue(paths, screenshot.empty());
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
