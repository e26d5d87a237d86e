#include "shell/kit/DarkMenu.h"

#include "shell/kit/IslandMenu.h"
#include "shell/kit/IslandTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScreen>

#include <algorithm>

namespace {

QPainterPath sheet(const QRectF& frame)
{
    QPainterPath path;
    path.addRoundedRect(frame, DarkMenu::cornerRadius, DarkMenu::cornerRadius);
    return path;
}

}  // namespace

DarkMenu::DarkMenu(QWidget* parent)
    : QMenu(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    IslandMenu::styleDark(*this);
    // The sheet is painted here; the style draws only the rows on it.
    setStyleSheet(styleSheet() + QStringLiteral("QMenu { background: transparent; border: none; padding: 6px; }"));
}

QPoint DarkMenu::placeBelow(const QRect& anchor, const QSize& size, const QRect& bounds, const QRect& screen, int gap)
{
    const auto within = [](int value, int low, int high) { return high < low ? low : std::clamp(value, low, high); };
    // Within the card where it fits, and within the screen in any case.
    int x = anchor.right() + 1 - size.width();
    if (bounds.width() >= size.width()) x = within(x, bounds.left(), bounds.right() + 1 - size.width());
    x = within(x, screen.left(), screen.right() + 1 - size.width());
    int y = anchor.bottom() + 1 + gap;
    if (y + size.height() > screen.bottom() + 1) y = anchor.top() - gap - size.height();
    return {x, within(y, screen.top(), screen.bottom() + 1 - size.height())};
}

void DarkMenu::popUpBelow(QWidget* anchor, const QRect& bounds, int gap)
{
    const QRect anchorFrame(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    const QScreen* screen = anchor->screen();
    const QRect screenFrame = screen ? screen->geometry() : bounds;
    ensurePolished();
    popup(placeBelow(anchorFrame, sizeHint(), bounds, screenFrame, gap));
}

void DarkMenu::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setPen(QPen(IslandTheme::white(0.12), 1));
        painter.setBrush(IslandTheme::menuSurface());
        painter.drawPath(sheet(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
    }
    QMenu::paintEvent(event);
}

void DarkMenu::resizeEvent(QResizeEvent* event)
{
    QMenu::resizeEvent(event);
    // Without a compositor the transparent corners would show black: the window is cut to the
    // sheet too.
    setMask(QRegion(sheet(QRectF(rect())).toFillPolygon().toPolygon()));
}
