// The start-up of a bare Qt window on this machine, for comparison with the app's: a
// translucent frameless window that reports its first paint the way the app does
// (LUMEVA_REPORT_FIRST_PAINT) and quits. Run by tools/measure.sh.

#include "shell/kit/PaintProbe.h"

#include <QApplication>
#include <QPainter>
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
    BlackStrip strip;
    PaintProbe probe(strip, {.reportFirstPaint = true}, [](const QString& line) {
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    strip.show();
    return app.exec();
}
