#include "IslandState.h"

#include <QBuffer>
#include <QEventLoop>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

namespace screenshots {

void wait(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

ContentCheck both(ContentCheck first, ContentCheck second)
{
    return [first, second](const QImage& shot) {
        const QString wrong = first(shot);
        return wrong.isEmpty() ? second(shot) : wrong;
    };
}

QString describe(const QRectF& rect)
{
    return QStringLiteral("%1x%2 at (%3, %4)")
        .arg(rect.width(), 0, 'f', 1)
        .arg(rect.height(), 0, 'f', 1)
        .arg(rect.x(), 0, 'f', 1)
        .arg(rect.y(), 0, 'f', 1);
}

QColor whiteOnBody(double opacity)
{
    const int level = qRound(255 * opacity);
    return QColor(level, level, level);
}

QRect onScreen(const QWidget* widget)
{
    return widget && widget->isVisible() ? QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()) : QRect();
}

QByteArray sampleCover()
{
    QImage image(96, 96, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient wash(0, 0, 96, 96);
    wash.setColorAt(0, QColor(32, 58, 140));
    wash.setColorAt(1, QColor(236, 112, 92));
    painter.fillRect(image.rect(), wash);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace screenshots
