#include "shell/kit/DriveMark.h"

#include "foundation/AppResources.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>
#include <memory>

Q_LOGGING_CATEGORY(lcDriveMark, "com.ardwent.halvern.drivemark")

namespace {

// The drawing, read once; none when it is missing or broken.
QSvgRenderer* drawing()
{
    static const std::unique_ptr<QSvgRenderer> renderer = []() -> std::unique_ptr<QSvgRenderer> {
        const auto url =
            AppResources::url(QStringLiteral("drive-mark"), QStringLiteral("svg"), QStringLiteral("Marks"));
        if (!url) {
            qCWarning(lcDriveMark) << "the Drive mark's drawing is missing";
            return nullptr;
        }
        auto svg = std::make_unique<QSvgRenderer>(url->toLocalFile());
        if (!svg->isValid()) {
            qCWarning(lcDriveMark) << "the Drive mark's drawing cannot be read:" << url->toLocalFile();
            return nullptr;
        }
        return svg;
    }();
    return renderer.get();
}

}  // namespace

DriveMark::DriveMark(double size, QWidget* parent)
    : QWidget(parent)
    , size_(size)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool DriveMark::paint(QPainter& painter, const QRectF& frame)
{
    QSvgRenderer* svg = drawing();
    if (!svg) return false;
    paint(painter, frame, *svg);
    return true;
}

void DriveMark::paint(QPainter& painter, const QRectF& frame, QSvgRenderer& drawing)
{
    QRectF target(QPointF(), box(frame.width()));
    target.moveCenter(frame.center());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    drawing.render(&painter, target);
    painter.restore();
}

QSize DriveMark::sizeHint() const
{
    const QSizeF size = box(size_);
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void DriveMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(QPointF(), box(std::min<double>(width(), height() / heightRatio)))
                       .translated((width() - std::min<double>(width(), height() / heightRatio)) / 2, 0));
}
