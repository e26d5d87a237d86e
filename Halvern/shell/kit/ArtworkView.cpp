#include "shell/kit/ArtworkView.h"

#include "shell/kit/IslandTheme.h"
#include "shell/kit/SymbolIcon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

void paintPlaceholder(QPainter& painter, const QPainterPath& shape, const QRectF& frame)
{
    QLinearGradient gradient(frame.topLeft(), frame.bottomRight());
    gradient.setColorAt(0, IslandTheme::systemIndigo());
    gradient.setColorAt(0.5, IslandTheme::systemPink());
    gradient.setColorAt(1, IslandTheme::systemOrange());
    painter.fillPath(shape, gradient);
    SymbolIcon::paint(painter, u"music.note", frame, 0.34 * frame.width(), IslandTheme::white(0.9));
}

// The image as a brush laid so that its centred square covers `frame`; filling the rounded
// shape with it keeps the corners smooth where a clip would cut them jagged.
void paintImage(QPainter& painter, const QPainterPath& shape, const QRectF& frame, const QImage& image)
{
    const QRectF source = ArtworkView::croppedSource(image.size());
    const double scale = frame.width() / source.width();
    QTransform transform;
    transform.translate(frame.left(), frame.top());
    transform.scale(scale, scale);
    transform.translate(-source.left(), -source.top());
    QBrush brush(image);
    brush.setTransform(transform);
    painter.fillPath(shape, brush);
}

}  // namespace

ArtworkView::ArtworkView(const QImage& image, double size, QWidget* parent)
    : QWidget(parent)
    , image_(image)
    , size_(size)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
}

void ArtworkView::setImage(const QImage& image)
{
    // The same shared picture (or none again): nothing to repaint.
    if (image.cacheKey() == image_.cacheKey()) return;
    image_ = image;
    update();
}

QRectF ArtworkView::croppedSource(const QSizeF& imageSize)
{
    const double side = std::min(imageSize.width(), imageSize.height());
    return {(imageSize.width() - side) / 2, (imageSize.height() - side) / 2, side, side};
}

void ArtworkView::paint(QPainter& painter, const QRectF& frame, const QImage& image)
{
    const double radius = cornerRadius(frame.width());
    QPainterPath shape;
    shape.addRoundedRect(frame, radius, radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (image.isNull()) {
        paintPlaceholder(painter, shape, frame);
    } else {
        paintImage(painter, shape, frame, image);
    }
    painter.restore();
}

QSize ArtworkView::sizeHint() const
{
    const int side = qCeil(size_);
    return {side, side};
}

void ArtworkView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(0, 0, size_, size_), image_);
}
