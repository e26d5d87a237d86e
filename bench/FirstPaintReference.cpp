// The start-up of a bare Qt window on this machine, for comparison with the app's: a
// translucent frameless window at the top centre of the screen, where the island shows, that
// reports its first paint the way the app does (LUMEVA_REPORT_FIRST_PAINT) and quits; with
// --stay it stays, for a probe that reads its pixels from the screen. Run by tools/measure.sh.

#include "shell/kit/PaintProbe.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <cstdio>

namespace {

class BlackStrip final : public QWidget {
public:
    BlackStrip()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        resize(214, 34);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::black); }
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool stay = QCoreApplication::arguments().contains(QStringLiteral("--stay"));
    BlackStrip strip;
    PaintProbe probe(strip, {.reportFirstPaint = true}, [stay](const QString& line) {
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
        if (!stay) QCoreApplication::quit();
    });
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        strip.move(screen->geometry().center().x() - strip.width() / 2, screen->geometry().top());
    strip.show();
    return app.exec();
}
