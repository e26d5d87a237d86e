#include "shell/peek/PeekActivityView.h"

#include "shell/kit/FrameTicker.h"
#include "shell/island/HelloStroke.h"

#include "notifications/AppIconProvider.h"
#include "notifications/NotificationInboxService.h"
#include "shell/peek/ActivityGlyph.h"
#include "shell/peek/HudRules.h"
#include "shell/island/CompactFlanks.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/NotificationFaces.h"
#include "shell/kit/TextLines.h"
#include "shell/kit/ProgressCapsule.h"
#include "shell/peek/SystemHUDPeekView.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <utility>

using island::IslandActivity;

namespace {

constexpr double kGlyphSize = 32;
constexpr double kCardSpacing = 12;
constexpr double kTitleSize = 14;
constexpr double kSubtitleSize = 11;
constexpr double kTitleGap = 3;
constexpr double kLevelWidth = 118;
constexpr double kLevelGap = 7;

constexpr double kAvatarSize = 42;
constexpr double kMessageSpacing = 11;
constexpr double kSenderSize = 13;
constexpr double kAgeSize = 10;
constexpr double kMessageSize = 11;
constexpr double kMessageGap = 2;

// The newest message: the sender's face with the app's badge, the sender and the message's
// age on one line, and up to two lines of the message.
class MessagePeek final : public QWidget {
public:
    MessagePeek(const NotificationInboxService& inbox, Scheduler& scheduler, QWidget* parent)
        : QWidget(parent)
        , inbox_(inbox)
        , scheduler_(scheduler)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(&inbox_, &NotificationInboxService::notificationsChanged, this, qOverload<>(&QWidget::update));
        connect(&AppIconProvider::instance(), &AppIconProvider::arrived, this, [this](const QString& key) {
            const std::optional<IslandNotification> latest = inbox_.latest();
            if (latest && AppIconProvider::isFor(key, latest->bundleID, latest->appName)) update();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const std::optional<IslandNotification> latest = inbox_.latest();
        if (!latest) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area = rect();
        const double midY = area.center().y();

        const QRectF avatar(area.left(), midY - kAvatarSize / 2, kAvatarSize, kAvatarSize);
        NotificationFace::paintAvatar(painter, avatar, *latest, true);

        const QFont senderFont = IslandLabel::font(kSenderSize, QFont::Bold);
        const QFont ageFont = IslandLabel::font(kAgeSize, QFont::Medium);
        const QFont messageFont = IslandLabel::font(kMessageSize, QFont::Medium);
        const QFontMetricsF sender(senderFont), age(ageFont), message(messageFont);
        const double left = avatar.right() + kMessageSpacing;
        const double width = std::max(0.0, area.right() - left);
        const QString ageText = latest->relativeTime(scheduler_.clock().continuous());
        const double ageWidth = age.horizontalAdvance(ageText);

        // The message wraps to at most two lines; what does not fit ends in an ellipsis.
        const QStringList lines = TextLines::wrappedLines(latest->message.simplified(), messageFont, width, 2);

        const double height = sender.height() + kMessageGap + lines.size() * message.lineSpacing();
        const double top = midY - height / 2;
        const double senderWidth = std::max(0.0, width - ageWidth - 6);
        painter.setFont(senderFont);
        painter.setPen(IslandTheme::primary());
        painter.drawText(QPointF(left, top + sender.ascent()),
                         sender.elidedText(latest->sender, Qt::ElideRight, senderWidth));
        painter.setFont(ageFont);
        painter.setPen(IslandTheme::white(0.35));
        painter.drawText(QPointF(area.right() - ageWidth, top + sender.ascent()), ageText);
        painter.setFont(messageFont);
        painter.setPen(IslandTheme::secondaryText());
        double y = top + sender.height() + kMessageGap;
        for (const QString& line : lines) {
            painter.drawText(QPointF(left, y + message.ascent()), line);
            y += message.lineSpacing();
        }
    }

private:
    const NotificationInboxService& inbox_;
    Scheduler& scheduler_;
};

// The greeting: the word hello writes itself just below the notch, a line of text follows, and
// both clear away before the peek ends. Frames tick only while it plays.
class GreetingPeek final : public QWidget {
public:
    GreetingPeek(Scheduler& scheduler, double notchInset, QString subtitle, QWidget* parent)
        : QWidget(parent)
        , subtitle_(std::move(subtitle))
        , notchInset_(notchInset)
        , ticker_(scheduler, [this](double seconds) {
            elapsed_ += seconds;
            update();
            return elapsed_ < kGreetingEnd;
        })
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(QStringLiteral("Hello. ") + subtitle_);
        ticker_.start();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const GreetingMoment moment = GreetingMoment::at(elapsed_);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFont subtitle = IslandLabel::font(kSubtitleSize, QFont::Medium);
        const QFontMetricsF subtitleMetrics(subtitle);
        const double spacer = std::max(notchInset_ - 7, 0.0);
        const double height = spacer + kStrokeHeight + kTitleGap + subtitleMetrics.height();
        const double top = rect().center().y() - height / 2 + spacer;
        const QRectF strokeFrame(rect().center().x() - kStrokeWidth / 2, top, kStrokeWidth, kStrokeHeight);
        if (moment.drawn > 0) {
            QPen pen(IslandTheme::primary(), HelloStroke::lineWidth(strokeFrame), Qt::SolidLine, Qt::RoundCap,
                     Qt::RoundJoin);
            painter.strokePath(HelloStroke::trimmed(strokeFrame, moment.drawn), pen);
        }
        if (moment.line > 0) {
            painter.setOpacity(moment.line);
            painter.setFont(subtitle);
            painter.setPen(IslandTheme::white(0.62));
            const double lineTop = strokeFrame.bottom() + kTitleGap + 5 * (1 - moment.line);
            painter.drawText(QRectF(0, lineTop, width(), subtitleMetrics.height()), Qt::AlignCenter,
                             subtitleMetrics.elidedText(subtitle_, Qt::ElideRight, width()));
        }
    }

private:
    static constexpr double kStrokeWidth = 150;
    static constexpr double kStrokeHeight = 40;
    static constexpr double kGreetingEnd = 4.6;

    QString subtitle_;
    double notchInset_;
    double elapsed_ = 0;
    FrameTicker ticker_;
};

// A card: the activity's glyph, its title over its subtitle, and its level at the right.
class PeekCard final : public QWidget {
public:
    PeekCard(std::optional<TransientActivity> activity, QWidget* parent)
        : QWidget(parent)
        , activity_(std::move(activity))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setActivity(std::optional<TransientActivity> activity)
    {
        if (activity == activity_) return;
        activity_ = std::move(activity);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area = rect();
        const double midY = area.center().y();

        const QString symbol = activity_ ? activity_->symbol : QStringLiteral("sparkles");
        const QList<QColor> colors = HudRules::peekGlyphColors(activity_);
        ActivityGlyph::paint(painter, QRectF(area.left(), midY - kGlyphSize / 2, kGlyphSize, kGlyphSize), symbol,
                             colors);

        double textRight = area.right();
        if (activity_ && activity_->value) {
            const QFont font = IslandLabel::font(11, QFont::DemiBold);
            const double textHeight = QFontMetricsF(font).height();
            const double top = midY - (textHeight + kLevelGap + ProgressCapsule::height) / 2;
            const QRectF column(area.right() - kLevelWidth, top, kLevelWidth, textHeight);
            painter.setFont(font);
            painter.setPen(IslandTheme::white(0.72));
            IslandLabel::drawFixedDigits(painter, column, Qt::AlignRight | Qt::AlignVCenter,
                                         percentText(activity_->value));
            ProgressCapsule::paint(
                painter, QRectF(column.left(), column.bottom() + kLevelGap, kLevelWidth, ProgressCapsule::height),
                *activity_->value, colors.last());
            textRight = column.left() - kCardSpacing;
        }

        const QFont titleFont = IslandLabel::font(kTitleSize, QFont::DemiBold);
        const QFont subtitleFont = IslandLabel::font(kSubtitleSize, QFont::Medium);
        const QFontMetricsF titleMetrics(titleFont), subtitleMetrics(subtitleFont);
        const double left = area.left() + kGlyphSize + kCardSpacing;
        const double width = std::max(0.0, textRight - left);
        const double top = midY - (titleMetrics.height() + kTitleGap + subtitleMetrics.height()) / 2;
        const QString title = activity_ ? activity_->title : QStringLiteral("Lumeva");
        const QString subtitle = activity_ ? activity_->subtitle : QStringLiteral("Ready");

        painter.setFont(titleFont);
        painter.setPen(IslandTheme::primary());
        painter.drawText(QRectF(left, top, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         titleMetrics.elidedText(title, Qt::ElideRight, width));
        painter.setFont(subtitleFont);
        painter.setPen(IslandTheme::secondaryText());
        painter.drawText(QRectF(left, top + titleMetrics.height() + kTitleGap, width, subtitleMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, subtitleMetrics.elidedText(subtitle, Qt::ElideRight, width));
    }

private:
    std::optional<TransientActivity> activity_;
};

}  // namespace

PeekActivityView::PeekActivityView(PeekServices services, FlankLedger& flanks, AppSettings& settings,
                                   Scheduler& scheduler, PeekIsland island, QWidget* parent)
    : QWidget(parent)
    , services_(services)
    , flanks_(flanks)
    , settings_(settings)
    , scheduler_(scheduler)
    , island_(std::move(island))
{
    // A message peek that finds the inbox emptied or filled changes its layout.
    connect(&services_.inbox, &NotificationInboxService::notificationsChanged, this,
            &PeekActivityView::followTransient);
    shown_ = island_.transient();
    rebuild();
}

PeekActivityView::Layout PeekActivityView::currentLayout() const
{
    return HudRules::peekLayout(shown_, services_.inbox.latest().has_value());
}

void PeekActivityView::followTransient()
{
    const std::optional<TransientActivity> next = island_.transient();
    const bool changed = next && next != shown_;
    if (changed) shown_ = next;  // a cleared transient keeps the last one on show
    auto* hud = dynamic_cast<SystemHUDPeekView*>(body_);
    // Another activity, and every new device or track, builds its peek anew: the art replays
    // its entrance. Only a level, a battery or a transfer changes in place.
    const bool newPeek =
        hud && (hud->activity().kind != shown_->kind ||
                (changed && (shown_->kind == IslandActivity::connectivity || shown_->kind == IslandActivity::media)));
    if (currentLayout() != layout_ || newPeek) {
        rebuild();
    } else if (!changed) {
        return;
    } else if (hud) {
        hud->setActivity(*shown_);  // the same peek extended: its bar glides on
    } else if (auto* card = dynamic_cast<PeekCard*>(body_)) {
        card->setActivity(shown_);
    } else if (layout_ == Layout::greeting) {
        rebuild();
    }
}

void PeekActivityView::rebuild()
{
    layout_ = currentLayout();
    // The new body is made while the old one still stands: a resize or a paint that reaches
    // this view while the new one is being made (a morph above it renders it) finds a whole one.
    QWidget* next = nullptr;
    switch (layout_) {
    case Layout::hud:
        next = new SystemHUDPeekView(services_.mediaSides, services_.focusTimer, flanks_, settings_, scheduler_,
                                     island_.notchGapWidth(), island_.deviceBattery(), *shown_, this);
        break;
    case Layout::message: next = new MessagePeek(services_.inbox, scheduler_, this); break;
    case Layout::greeting: next = new GreetingPeek(scheduler_, island_.notchInset(), shown_->subtitle, this); break;
    case Layout::card: next = new PeekCard(shown_, this); break;
    }
    delete std::exchange(body_, next);
    body_->setGeometry(rect());
    body_->show();
}

void PeekActivityView::followBattery()
{
    if (auto* hud = dynamic_cast<SystemHUDPeekView*>(body_)) hud->setBattery(island_.deviceBattery());
}

void PeekActivityView::resizeEvent(QResizeEvent*)
{
    // The first body is still being made while the view itself is.
    if (body_) body_->setGeometry(rect());
}
