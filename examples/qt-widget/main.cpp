// A Qt window with the player widget, a Play button and the play's time (from
// the widget's signals), built against the installed package. Given a file, it plays it at once
// (into OUT.wav when given) and quits when the play has ended.
//
//   tunebrix-qt-widget-example [FILE [OUT.wav]]
#include <tunebrix/qt_player_widget.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    auto* widget = new tunebrix::QtPlayerWidget(&window);
    auto* play = new QPushButton("Play", &window);
    auto* time = new QLabel(&window);
    auto* row = new QHBoxLayout(&window);
    row->addWidget(widget);
    row->addWidget(play);
    row->addWidget(time);

    tunebrix::Player& player = widget->player();
    QObject::connect(widget, &tunebrix::QtPlayerWidget::error, [](int code, const QString& text) {
        std::fprintf(stderr, "error %d: %s\n", code, qPrintable(text));
    });
    QObject::connect(play, &QPushButton::clicked, widget, &tunebrix::QtPlayerWidget::play);
    QObject::connect(widget, &tunebrix::QtPlayerWidget::positionChanged,
                     [time](qint64 ms) { time->setText(QString("%1 ms").arg(ms)); });
    window.show();
    if (argc < 2) return app.exec();

    bool ended = false;
    try {
        widget->open(QString::fromLocal8Bit(argv[1]));
        if (argc > 2) player.output_to_wav(argv[2]);
        QObject::connect(widget, &tunebrix::QtPlayerWidget::finished, [&] {
            ended = true;
            app.quit();
        });
        widget->play();
    } catch (const tunebrix::Error& error) {
        // The control's code and text, and why, where the player could tell.
        std::fprintf(stderr, "error %d: %s%s%s\n", error.code(), error.what(),
                     error.reason().empty() ? "" : "; ", error.reason().c_str());
        return 1;
    }
    QTimer::singleShot(player.length().count() + 10000, &app, &QApplication::quit);
    app.exec();
    std::printf(ended ? "played to the end\n" : "did not end in time\n");
    return ended ? 0 : 1;
}
