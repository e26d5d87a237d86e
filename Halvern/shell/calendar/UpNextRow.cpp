#include "shell/calendar/UpNextRow.h"

#include "foundation/Haptics.h"
#include "shell/calendar/CalendarRules.h"
#include "shell/calendar/JoinButton.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "foundation/ToolTipText.h"
#include "shell/kit/IslandText.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPaddingX = 7;
constexpr double kPaddingY = 5;
constexpr double kSpacing = 3;
constexpr double kDot = 6;
constexpr double kDotSpacing = 6;
constexpr double kIndent = 12;
constexpr double kTitleSize = 13;
constexpr double kTimeSize = 11;
constexpr double kJoinTopPadding = 3;
constexpr int kJoinMinWidth = 44;
constexpr double kCornerRadius = 8;
constexpr double kHoverFillOpacity = 0.07;

QFont titleFont() { return IslandLabel::font(kTitleSize, QFont::DemiBold); }
QFont timeFont() { return IslandLabel::font(kTimeSize, QFont::Medium); }

}  // namespace

UpNextRow::UpNextRow(CalendarEventItem event, std::function<void()> onOpen, std::function<void()> onJoin,
                     Scheduler& scheduler, const AppSettings& settings, QWidget* parent)
    : QWidget(parent)
    , event_(std::move(event))
    , onOpen_(std::move(onOpen))
    , onJoin_(std::move(onJoin))
    , scheduler_(scheduler)
    , hover_(*this, scheduler, settings)
    , join_(new JoinButton(this))
{
    setCursor(Qt::PointingHandCursor);
    setToolTip(islandText("Open Calendar"));
    join_->setToolTip(literalToolTip(islandText("Join %1").arg(event_.title)));
    connect(join_, &JoinButton::clicked, this, [this] {
        if (onJoin_) onJoin_();
    });
    refresh();
}

std::function<QWidget*(const CalendarEventItem&, std::function<void()>, QWidget*)> UpNextRow::maker(
    Scheduler& scheduler, const AppSettings& settings)
{
    return [&scheduler, &settings](const CalendarEventItem& event, std::function<void()> onOpen, QWidget* parent) {
        return new UpNextRow(
            event, std::move(onOpen), [event] { joinMeeting(event); }, scheduler, settings, parent);
    };
}

UpNextRow::~UpNextRow() = default;

QDateTime UpNextRow::now() const { return scheduler_.clock().wallNow(); }

QString UpNextRow::timeLine() const { return upNextTimeLine(event_, now()); }

void UpNextRow::refresh()
{
    const QString line = timeLine();
    const bool joinable = event_.isJoinable(now());
    setAccessibleName(islandText("Up next: %1, %2").arg(event_.title, line));
    if (joinable != join_->isVisibleTo(this)) {
        join_->setVisible(joinable);
        updateGeometry();
        placeJoin();
    }
    if (line != shownTimeLine_) {
        shownTimeLine_ = line;
        update();
    }
}

QSize UpNextRow::sizeHint() const
{
    const double title = QFontMetricsF(titleFont()).height();
    const double time = QFontMetricsF(timeFont()).height();
    double height = 2 * kPaddingY + title + kSpacing + time;
    if (join_->isVisibleTo(this)) height += kSpacing + kJoinTopPadding + join_->sizeHint().height();
    const double width =
        2 * kPaddingX + kDot + kDotSpacing + QFontMetricsF(titleFont()).horizontalAdvance(event_.title);
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void UpNextRow::placeJoin()
{
    const double top = kPaddingY + QFontMetricsF(titleFont()).height() + kSpacing + QFontMetricsF(timeFont()).height() +
                       kSpacing + kJoinTopPadding;
    const QSize size = join_->sizeHint();
    join_->setGeometry(int(kPaddingX + kIndent), int(top), std::max(size.width(), kJoinMinWidth), size.height());
}

void UpNextRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QRectF area = rect();
    if (hover_.level() > 0.001) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(IslandTheme::white(kHoverFillOpacity * std::min(hover_.level(), 1.0)));
        painter.drawRoundedRect(area, kCornerRadius, kCornerRadius);
    }

    const QFontMetricsF titleMetrics(titleFont());
    const QRectF titleLine(kPaddingX, kPaddingY, area.width() - 2 * kPaddingX, titleMetrics.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(upNextDotColor(event_));
    painter.drawEllipse(QRectF(titleLine.left(), titleLine.center().y() - kDot / 2, kDot, kDot));
    const QRectF titleText = titleLine.adjusted(kDot + kDotSpacing, 0, 0, 0);
    painter.setFont(titleFont());
    painter.setPen(IslandTheme::primary());
    painter.drawText(titleText, Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(event_.title, Qt::ElideRight, titleText.width()));

    const QFontMetricsF timeMetrics(timeFont());
    const QRectF timeLine(kPaddingX + kIndent, titleLine.bottom() + kSpacing, area.width() - 2 * kPaddingX - kIndent,
                          timeMetrics.height());
    painter.setFont(timeFont());
    painter.setPen(IslandTheme::white(0.5));
    painter.save();
    painter.setClipRect(timeLine);
    IslandLabel::drawFixedDigits(painter, timeLine, Qt::AlignLeft | Qt::AlignVCenter, shownTimeLine_);
    painter.restore();
}

void UpNextRow::showEvent(QShowEvent*)
{
    refresh();
    tick_ = scheduler_.every(1.0, [this] { refresh(); });
}

void UpNextRow::hideEvent(QHideEvent*) { tick_.cancel(); }

void UpNextRow::resizeEvent(QResizeEvent*) { placeJoin(); }

void UpNextRow::enterEvent(QEnterEvent*) { hover_.setHovering(true); }

void UpNextRow::leaveEvent(QEvent*) { hover_.setHovering(false); }

void UpNextRow::mousePressEvent(QMouseEvent* event) { event->accept(); }

void UpNextRow::mouseReleaseEvent(QMouseEvent* event)
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    if (event->button() != Qt::LeftButton || !shape.contains(event->position())) return;
    Haptics::tick();
    if (onOpen_) onOpen_();
}
