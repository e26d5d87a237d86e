#include "shell/kit/PaintBands.h"

#include "foundation/VirtualScheduler.h"
#include "shell/kit/FrameTicker.h"
#include "shell/kit/MorphIn.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

#include <ctime>

namespace {

// A picture with detail in every row and column, for a smoothing filter to blend.
QImage detailedPicture(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(250, 120, 20, 230));
    gradient.setColorAt(1, QColor(20, 90, 250, 160));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::white);
    for (int x = 0; x < size.width(); x += 7) painter.drawLine(x, 0, size.width() - x, size.height());
    return image;
}

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The CPU time spent so far by the threads of Qt's thread pool in this process, from the
// kernel's count per thread.
double poolSeconds()
{
    double seconds = 0;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        QFile schedstat(QStringLiteral("/proc/self/task/%1/schedstat").arg(task));
        if (!comm.open(QIODevice::ReadOnly) || !schedstat.open(QIODevice::ReadOnly)) continue;
        if (comm.readAll().trimmed() != "Thread (pooled)") continue;
        seconds += schedstat.readAll().split(' ').value(0).toDouble() / 1e9;
    }
    return seconds;
}

// Content that fills itself with a detailed picture.
class PictureWidget final : public QWidget {
public:
    explicit PictureWidget(QWidget* parent)
        : QWidget(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, detailedPicture(size()));
    }
};

}  // namespace

// The bands together paint exactly what one unclipped paint would, on screens of any pixel
// ratio and for any scale and fractional place of the picture.
TEST(PaintBands, TheBandsTogetherPaintTheSamePixelsAsOnePaint)
{
    struct Case {
        qreal ratio;
        double scale;
        QPointF at;
        double opacity;
    };
    const Case cases[] = {
        {1, 0.93, {10.3, 4.7}, 0.6},
        {1, 1.004, {0, 0}, 1},
        {2, 0.9, {3.25, 1.5}, 0.8},
        {1.5, 0.97, {7.1, 0.4}, 0.35},
    };
    const QImage picture = detailedPicture({420, 300});
    for (const Case& c : cases) {
        const auto draw = [&](QPainter& painter) {
            painter.translate(210, 0);
            painter.scale(c.scale, c.scale);
            painter.translate(-210, 0);
            painter.drawImage(c.at, picture);
        };
        const auto render = [&](bool banded) {
            QImage target((QSizeF(460, 320) * c.ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            target.setDevicePixelRatio(c.ratio);
            target.fill(Qt::transparent);
            QPainter painter(&target);
            painter.setOpacity(c.opacity);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            if (banded) {
                PaintBands::paint(painter, QRectF(0, 0, 460, 320), draw);
            } else {
                draw(painter);
            }
            return target;
        };
        EXPECT_EQ(render(true), render(false)) << "ratio " << c.ratio << ", scale " << c.scale;
    }
}

// Each frame of a large card growing in (its picture taken, blurred, scaled and faded) is drawn
// on the thread that paints the window: Qt's thread pool does not work along with it, waking
// for every frame.
TEST(PaintBands, ACardGrowingInIsDrawnOnThePaintingThreadAlone)
{
    VirtualScheduler scheduler;
    QWidget parent;
    parent.resize(900, 420);
    auto* content = new PictureWidget(&parent);
    content->setGeometry(40, 20, 821, 361);  // odd: its blur is made on half of whole pixel pairs
    new MorphIn(*content, 0.9, QPointF(0.5, 0), Spring{0.96, 0.74}, scheduler, MorphIn::Picture::kept);

    QImage frame(parent.size(), QImage::Format_ARGB32_Premultiplied);
    // The picture is taken (the content paints, as it may, with the pool's help), and the pool's
    // threads have gone back to waiting by the next frame.
    for (int i = 0; i < 2; ++i) {
        scheduler.advance(FrameTicker::frameInterval);
        parent.render(&frame, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    double painting = 0;
    const double poolBefore = poolSeconds();
    for (int i = 0; i < 40; ++i) {
        scheduler.advance(FrameTicker::frameInterval);
        frame.fill(Qt::transparent);
        const double before = threadSeconds();
        parent.render(&frame, QPoint(), QRegion(), QWidget::DrawChildren);
        painting += threadSeconds() - before;
    }
    const double pool = poolSeconds() - poolBefore;
    ASSERT_NE(content->graphicsEffect(), nullptr) << "still growing in";
    EXPECT_LT(pool, 0.05 * painting) << "Qt's thread pool " << pool * 1e3 << " ms, the painting thread "
                                     << painting * 1e3 << " ms";
}
