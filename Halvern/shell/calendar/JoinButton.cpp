#include "shell/calendar/JoinButton.h"

#include "calendar/MeetingLink.h"
#include "foundation/Haptics.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandText.h"
#include "shell/kit/IslandTheme.h"

#include <QDesktopServices>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

void joinMeeting(const CalendarEventItem& event)
{
    if (!event.meetingURL || !isOpenableMeetingLink(*event.meetingURL)) return;
    Haptics::tick();
    QDesktopServices::openUrl(*event.meetingURL);
}

namespace {
constexpr double kJoinFontSize = 11;
constexpr double kJoinPadding = 11;
constexpr int kJoinHeight = 21;
}  // namespace

JoinButton::JoinButton(QWidget* parent)
    : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

QSize JoinButton::sizeHint() const
{
    const QFontMetricsF metrics(IslandLabel::font(kJoinFontSize, QFont::Bold));
    return {int(std::ceil(metrics.horizontalAdvance(islandText("Join")) + 2 * kJoinPadding)), kJoinHeight};
}

void JoinButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(IslandTheme::joinButton());
    painter.drawRoundedRect(area, area.height() / 2, area.height() / 2);
    painter.setFont(IslandLabel::font(kJoinFontSize, QFont::Bold));
    painter.setPen(IslandTheme::joinButtonLabel());
    painter.drawText(area, Qt::AlignCenter, islandText("Join"));
}

void JoinButton::mousePressEvent(QMouseEvent* event)
{
    // The press is the button's: the island under it does not take it as a tap.
    event->accept();
}

void JoinButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}
