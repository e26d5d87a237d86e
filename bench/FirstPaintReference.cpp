// The start-up of a bare Qt window on this machine, for comparison with the app's: a
// translucent frameless window at the top centre of the screen, where the island shows, that
// reports its first paint the way the app does (LUMEVA_REPORT_FIRST_PAINT) and quits; with
// --stay it stays, for a probe that reads its pixels from the screen. With --tick it stays and
// counts down a minute and seconds on the strip, repainting the text once a second, as the
// island's countdown does: what one paint a second costs any Qt program here. Run by
// tools/measure.sh.

#include "shell/kit/PaintProbe.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QTime>
#include <QTimer>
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

    // Counts down from ten minutes, a second at a time.
    void tick()
    {
        seconds_ = 600;
        timer_.callOnTimeout(this, [this] {
            seconds_ = seconds_ > 0 ? seconds_ - 1 : 600;
            update(textArea());
        });
        timer_.start(1000);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (seconds_ < 0) return;
        painter.setPen(Qt::white);
        painter.drawText(textArea(), Qt::AlignCenter, QTime(0, 0).addSecs(seconds_).toString(QStringLiteral("mm:ss")));
    }

private:
    QRect textArea() const { return QRect(width() - 54, 0, 48, height()); }

    QTimer timer_;
    int seconds_ = -1;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool ticks = QCoreApplication::arguments().contains(QStringLiteral("--tick"));
    const bool stay = ticks || QCoreApplication::arguments().contains(QStringLiteral("--stay"));
    BlackStrip strip;
    if (ticks) strip.tick();
    // Counting down, its paints are counted as the island's are.
    PaintProbe probe(strip, {.countPaints = ticks, .reportFirstPaint = true}, [stay](const QString& line) {
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
        if (!stay) QCoreApplication::quit();
    });
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        strip.move(screen->geometry().center().x() - strip.width() / 2, screen->geometry().top());
    strip.show();
    return app.exec();
}
