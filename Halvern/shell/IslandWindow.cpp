#include "shell/IslandWindow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace {
constexpr double kCornerRadius = 14;

// Square top edge against the screen's edge, rounded bottom corners.
QPainterPath islandPath(const QRectF& r)
{
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.topRight());
    path.lineTo(r.right(), r.bottom() - kCornerRadius);
    path.quadTo(r.bottomRight(), QPointF(r.right() - kCornerRadius, r.bottom()));
    path.lineTo(r.left() + kCornerRadius, r.bottom());
    path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - kCornerRadius));
    path.closeSubpath();
    return path;
}
}  // namespace

IslandWindow::IslandWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                          Qt::X11BypassWindowManagerHint)
    , size_(island::IslandLayout::dimensions(island::IslandPresentation::compact(),
                                             island::IslandLayout::defaultCompactWidth,
                                             island::IslandLayout::defaultNotchHeight, std::nullopt, std::nullopt))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(qRound(size_.width), qRound(size_.height));
    // Without a compositor transparent pixels are not see-through; the mask cuts the corners.
    setMask(QRegion(islandPath(rect()).toFillPolygon().toPolygon()));
}

void IslandWindow::placeOnPrimaryScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->geometry();
    move(area.x() + (area.width() - width()) / 2, area.y());
}

void IslandWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(islandPath(rect()), Qt::black);
}
