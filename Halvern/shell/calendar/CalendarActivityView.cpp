#include "shell/calendar/CalendarActivityView.h"

#include "calendar/CalendarService.h"
#include "foundation/Haptics.h"
#include "shell/kit/CardButton.h"
#include "shell/calendar/CalendarRules.h"
#include "shell/calendar/JoinButton.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/SymbolIcon.h"
#include "shell/calendar/UpNextRow.h"
#include "foundation/ToolTipText.h"
#include "shell/kit/IslandText.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QLocale>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// The card's measures. The imminent meeting's line takes 52 with 8 above it: the 60 the island
// grows by for it.
constexpr double kSide = 18;
constexpr double kBottom = 14;
constexpr double kWeekdaySize = 11;
constexpr double kDaySize = 30;
constexpr double kRefreshSide = 24;
constexpr double kRefreshSymbolSize = 11;
constexpr double kHeroTop = 8;
constexpr double kListTop = 12;
constexpr double kRowHeight = 36;
constexpr double kRowSpacing = 8;
constexpr double kScrollHeight = 168;
constexpr double kScrollBottomMargin = 16;
constexpr double kEmptySize = 13;
constexpr double kPromptSymbolSize = 24;
constexpr double kPromptSpacing = 13;
constexpr double kPromptTitleSize = 14;
constexpr double kPromptTextSize = 11;
constexpr double kPromptLineSpacing = 4;
constexpr double kBarWidth = 4;
constexpr double kHeroBarHeight = 40;
constexpr double kRowBarHeight = 28;
constexpr double kHeroSpacing = 12;
constexpr double kRowSpacingX = 10;
constexpr double kStatusSize = 11;
constexpr double kHeroTitleSize = 15;
constexpr double kCountdownSize = 24;
constexpr double kStartsInSize = 11;
constexpr double kRowTitleSize = 13;
constexpr double kTimeSize = 11;
constexpr double kLeastGap = 8;

void drawBar(QPainter& painter, const QRectF& bar, const CalendarEventItem& event)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(upNextDotColor(event));
    painter.drawRoundedRect(bar, bar.width() / 2, bar.width() / 2);
}

// Text cut to `width` at its tail.
void drawLine(QPainter& painter, const QRectF& line, const QFont& font, const QColor& colour, const QString& text)
{
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font).elidedText(text, Qt::ElideRight, line.width()));
}

// The plain refresh button of the date header: the whole 24 × 24 square takes the press.
class RefreshButton final : public QAbstractButton {
public:
    explicit RefreshButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setToolTip(islandText("Refresh"));
        setAccessibleName(islandText("Refresh calendar"));
        resize(int(kRefreshSide), int(kRefreshSide));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        SymbolIcon::paint(painter, u"arrow.clockwise", rect(), kRefreshSymbolSize, IslandTheme::white(0.35),
                          QFont::Medium);
    }
};

// One listed event: its calendar's bar, title and time, and a small Join whenever it has a link.
class CalendarEventRow final : public QWidget {
public:
    CalendarEventRow(CalendarEventItem event, Scheduler& scheduler, QWidget* parent)
        : QWidget(parent)
        , event_(std::move(event))
        , scheduler_(scheduler)
    {
        setFixedHeight(int(kRowHeight));
        setAccessibleName(event_.title);
        if (event_.meetingURL) {
            join_ = new JoinButton(this);
            join_->setToolTip(literalToolTip(islandText("Join %1").arg(event_.title)));
            connect(join_, &JoinButton::clicked, this, [this] { joinMeeting(event_); });
        }
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        if (!join_) return;
        const QSize size = join_->sizeHint();
        join_->setGeometry(width() - size.width(), (height() - size.height()) / 2, size.width(), size.height());
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        drawBar(painter, QRectF(0, (height() - kRowBarHeight) / 2, kBarWidth, kRowBarHeight), event_);
        const QFont title = IslandLabel::font(kRowTitleSize, QFont::DemiBold);
        const QFont time = IslandLabel::font(kTimeSize, QFont::Normal);
        const double titleHeight = QFontMetricsF(title).height();
        const double timeHeight = QFontMetricsF(time).height();
        const double left = kBarWidth + kRowSpacingX;
        const double right = join_ ? join_->x() - kLeastGap : width();
        const double top = (height() - titleHeight - 1 - timeHeight) / 2;
        drawLine(painter, QRectF(left, top, right - left, titleHeight), title, IslandTheme::primary(), event_.title);
        painter.setFont(time);
        painter.setPen(IslandTheme::secondaryText());
        const QRectF timeLine(left, top + titleHeight + 1, right - left, timeHeight);
        painter.save();
        painter.setClipRect(timeLine);
        IslandLabel::drawFixedDigits(painter, timeLine, Qt::AlignLeft | Qt::AlignVCenter,
                                     calendarTimeLine(event_, scheduler_.clock().wallNow()));
        painter.restore();
    }

private:
    CalendarEventItem event_;
    Scheduler& scheduler_;
    JoinButton* join_ = nullptr;
};

}  // namespace

// ---- The card --------------------------------------------------------------------------------

namespace {

QFont weekdayFont()
{
    QFont font = IslandLabel::font(kWeekdaySize, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return font;
}

QFont dayFont() { return IslandLabel::font(kDaySize, QFont::Normal); }

double headerHeight() { return QFontMetricsF(weekdayFont()).height() + QFontMetricsF(dayFont()).height(); }

}  // namespace

CalendarActivityView::CalendarActivityView(CalendarService& service, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent)
    , service_(service)
    , scheduler_(scheduler)
{
    connect(&service_, &CalendarService::eventsChanged, this, &CalendarActivityView::rebuild);
    connect(&service_, &CalendarService::authorizationStatusChanged, this, &CalendarActivityView::rebuild);
    rebuild();
}

CalendarActivityView::~CalendarActivityView() = default;

QDateTime CalendarActivityView::now() const { return scheduler_.clock().wallNow(); }

void CalendarActivityView::rebuild()
{
    for (QWidget* child : built_) child->deleteLater();
    for (QWidget* child : built_) child->hide();
    built_.clear();
    rows_.clear();
    allow_ = nullptr;
    refresh_ = nullptr;
    hero_ = nullptr;
    scroll_ = nullptr;
    list_ = nullptr;

    plan_ = calendarBoardPlan(service_, now());
    if (plan_.kind == CalendarBoardPlan::Kind::accessPrompt) {
        allow_ = new CardButton({}, islandText("Allow"), IslandTheme::accentBlue(), IslandTheme::primary(), this);
        connect(allow_, &CardButton::clicked, this, [this] { service_.requestAccess(); });
        built_.append(allow_);
    } else {
        auto* refresh = new RefreshButton(this);
        connect(refresh, &RefreshButton::clicked, this, [this] {
            service_.refresh();
            Haptics::tick();
        });
        refresh_ = refresh;
        built_.append(refresh_);
        if (plan_.hero) {
            hero_ = new UpNextHero(*plan_.hero, scheduler_, this);
            built_.append(hero_);
        }
        if (!plan_.rows.isEmpty()) {
            list_ = new QWidget;
            for (const CalendarEventItem& event : plan_.rows)
                rows_.append(new CalendarEventRow(event, scheduler_, list_));
            if (plan_.scrolls) {
                scroll_ = new QScrollArea(this);
                scroll_->setFrameShape(QFrame::NoFrame);
                scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                scroll_->setWidgetResizable(false);
                scroll_->setStyleSheet(QStringLiteral("background: transparent;"));
                scroll_->setWidget(list_);
                // The list fades out towards its bottom edge.
                QLinearGradient fade(0, 0, 0, 1);
                fade.setCoordinateMode(QGradient::ObjectMode);
                fade.setColorAt(0, Qt::black);
                fade.setColorAt(0.72, Qt::black);
                fade.setColorAt(1, Qt::transparent);
                auto* mask = new QGraphicsOpacityEffect(scroll_);
                mask->setOpacity(1);
                mask->setOpacityMask(fade);
                scroll_->setGraphicsEffect(mask);
                built_.append(scroll_);
            } else {
                list_->setParent(this);
                built_.append(list_);
            }
        }
    }
    for (QWidget* child : built_) child->show();
    place();
    update();
}

void CalendarActivityView::place()
{
    const double inner = width() - 2 * kSide;
    if (allow_) {
        const QSize size = allow_->sizeHint();
        const double contentHeight = height() - kBottom;
        allow_->setGeometry(int(width() - kSide - size.width()), int((contentHeight - size.height()) / 2), size.width(),
                            size.height());
        return;
    }
    if (refresh_) refresh_->move(int(width() - kSide - kRefreshSide + 6), 0);
    double y = headerHeight();
    if (hero_) {
        y += kHeroTop;
        hero_->setGeometry(int(kSide), int(y), int(inner), int(UpNextHero::lineHeight));
        y += UpNextHero::lineHeight;
    }
    if (!list_) return;
    y += kListTop;
    const int listHeight = int(rows_.size() * kRowHeight + (rows_.size() - 1) * kRowSpacing);
    for (int i = 0; i < rows_.size(); ++i)
        rows_[i]->setGeometry(0, int(i * (kRowHeight + kRowSpacing)), int(inner), int(kRowHeight));
    if (scroll_) {
        list_->resize(int(inner), listHeight + int(kScrollBottomMargin));
        scroll_->setGeometry(int(kSide), int(y), int(inner), int(kScrollHeight));
    } else {
        list_->setGeometry(int(kSide), int(y), int(inner), listHeight);
    }
}

void CalendarActivityView::resizeEvent(QResizeEvent*) { place(); }

void CalendarActivityView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const double contentHeight = height() - kBottom;
    if (plan_.kind == CalendarBoardPlan::Kind::accessPrompt) {
        const double symbolSide = kPromptSymbolSize * SymbolIcon::kEmPerFontSize;
        SymbolIcon::paint(painter, u"calendar.badge.exclamationmark",
                          QRectF(kSide, (contentHeight - symbolSide) / 2, symbolSide, symbolSide), kPromptSymbolSize,
                          IslandTheme::systemRed(), QFont::Medium);
        const QFont title = IslandLabel::font(kPromptTitleSize, QFont::Bold);
        const QFont text = IslandLabel::font(kPromptTextSize, QFont::Normal);
        const double titleHeight = QFontMetricsF(title).height();
        const double textHeight = QFontMetricsF(text).height();
        const double left = kSide + symbolSide + kPromptSpacing;
        const double right = (allow_ ? allow_->x() : width() - kSide) - kPromptSpacing;
        const double top = (contentHeight - titleHeight - kPromptLineSpacing - textHeight) / 2;
        drawLine(painter, QRectF(left, top, right - left, titleHeight), title, IslandTheme::primary(),
                 islandText("Calendar access"));
        drawLine(painter, QRectF(left, top + titleHeight + kPromptLineSpacing, right - left, textHeight), text,
                 IslandTheme::secondaryText(), islandText("Keep upcoming meetings visible in the notch."));
        return;
    }

    // The date header, read when drawn.
    const QDate today = now().toLocalTime().date();
    const QFont weekday = weekdayFont();
    const double weekdayHeight = QFontMetricsF(weekday).height();
    drawLine(painter, QRectF(kSide, 0, width() - 2 * kSide - kRefreshSide, weekdayHeight), weekday,
             IslandTheme::systemRed(), QLocale().dayName(today.dayOfWeek(), QLocale::LongFormat).toUpper());
    drawLine(painter, QRectF(kSide, weekdayHeight, width() / 2, QFontMetricsF(dayFont()).height()), dayFont(),
             IslandTheme::primary(), QLocale().toString(today.day()));

    if (plan_.kind == CalendarBoardPlan::Kind::noEvents) {
        const QRectF below(kSide, headerHeight(), width() - 2 * kSide, std::max(0.0, contentHeight - headerHeight()));
        painter.setFont(IslandLabel::font(kEmptySize, QFont::Normal));
        painter.setPen(IslandTheme::white(0.45));
        painter.drawText(below, Qt::AlignCenter, islandText("No events today"));
    }
}

// ---- The imminent meeting ------------------------------------------------------------------------

UpNextHero::UpNextHero(CalendarEventItem event, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent)
    , event_(std::move(event))
    , scheduler_(scheduler)
    , join_(new CardButton(QStringLiteral("video.fill"), islandText("Join"), IslandTheme::joinButton(),
                           IslandTheme::joinButtonLabel(), this))
{
    join_->setToolTip(literalToolTip(islandText("Join %1").arg(event_.title)));
    join_->hide();
    connect(join_, &CardButton::clicked, this, [this] { joinMeeting(event_); });
    refresh();
}

void UpNextHero::refresh()
{
    const QDateTime now = scheduler_.clock().wallNow();
    const bool joinable = event_.isJoinable(now);
    const QString status = calendarStatusLine(event_, now);
    const QString countdown = joinable || isInProgress(event_, now) ? QString() : event_.countdownToStart(now);
    setAccessibleName(QStringLiteral("%1, %2").arg(event_.title, status));
    if (joinable != join_->isVisibleTo(this)) {
        join_->setVisible(joinable);
        placeJoin();
        update();
    }
    if (status != status_ || countdown != countdown_) {
        status_ = status;
        countdown_ = countdown;
        update();
    }
}

void UpNextHero::placeJoin()
{
    const QSize size = join_->sizeHint();
    join_->setGeometry(width() - size.width(), (height() - size.height()) / 2, size.width(), size.height());
}

void UpNextHero::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    drawBar(painter, QRectF(0, (height() - kHeroBarHeight) / 2, kBarWidth, kHeroBarHeight), event_);

    // The trailing part: Join, or the countdown over "starts in".
    double right = width();
    if (join_->isVisibleTo(this)) {
        right = join_->x();
    } else if (!countdown_.isEmpty()) {
        const QFont digits = IslandLabel::font(kCountdownSize, QFont::DemiBold);
        const QFont caption = IslandLabel::font(kStartsInSize, QFont::Normal);
        const double digitsHeight = QFontMetricsF(digits).height();
        const double captionHeight = QFontMetricsF(caption).height();
        const double digitsWidth = IslandLabel::fixedDigitsWidth(digits, countdown_);
        const double captionWidth = QFontMetricsF(caption).horizontalAdvance(islandText("starts in"));
        const double top = (height() - digitsHeight - 1 - captionHeight) / 2;
        painter.setFont(digits);
        painter.setPen(IslandTheme::primary());
        IslandLabel::drawFixedDigits(painter, QRectF(0, top, width(), digitsHeight), Qt::AlignRight | Qt::AlignVCenter,
                                     countdown_);
        painter.setFont(caption);
        painter.setPen(IslandTheme::white(0.4));
        painter.drawText(QRectF(0, top + digitsHeight + 1, width(), captionHeight), Qt::AlignRight | Qt::AlignVCenter,
                         islandText("starts in"));
        right = width() - std::max(digitsWidth, captionWidth);
    }
    right -= kLeastGap;

    const QFont status = IslandLabel::font(kStatusSize, QFont::Medium);
    const QFont title = IslandLabel::font(kHeroTitleSize, QFont::DemiBold);
    const double statusHeight = QFontMetricsF(status).height();
    const double titleHeight = QFontMetricsF(title).height();
    const double left = kBarWidth + kHeroSpacing;
    const double top = (height() - statusHeight - 2 - titleHeight) / 2;
    painter.setFont(status);
    painter.setPen(IslandTheme::secondaryText());
    const QRectF statusLine(left, top, right - left, statusHeight);
    painter.save();
    painter.setClipRect(statusLine);
    IslandLabel::drawFixedDigits(painter, statusLine, Qt::AlignLeft | Qt::AlignVCenter, status_);
    painter.restore();
    drawLine(painter, QRectF(left, top + statusHeight + 2, right - left, titleHeight), title, IslandTheme::primary(),
             event_.title);
}

void UpNextHero::showEvent(QShowEvent*)
{
    refresh();
    tick_ = scheduler_.every(1.0, [this] { refresh(); });
}

void UpNextHero::hideEvent(QHideEvent*) { tick_.cancel(); }

void UpNextHero::resizeEvent(QResizeEvent*) { placeJoin(); }
