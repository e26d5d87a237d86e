#include "shell/calendar/CallViews.h"

#include "foundation/Haptics.h"
#include "notifications/AppIconProvider.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/SymbolIcon.h"

#include "shell/kit/IslandText.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

using ControlKind = CallSessionMonitor::ControlKind;
using ProviderKind = CallSessionMonitor::Provider::Kind;

namespace {

// Zoom's desktop app, as the icon lookup knows it.
const QString kZoomBundleID = QStringLiteral("us.zoom.xos");
const QString kZoomAppName = QStringLiteral("Zoom");

// The card's measures.
constexpr double kSide = 18;
constexpr double kBottom = 14;
constexpr double kIconSize = 38;
constexpr double kHeaderSpacing = 11;
constexpr double kTitleSize = 15;
constexpr double kSubtitleSize = 11;
constexpr double kElapsedSize = 15;
constexpr double kStatusSize = 10;
constexpr double kEmptySize = 13;
constexpr double kLeastGap = 8;
constexpr double kCircle = 44;
constexpr double kCircleSymbolSize = 16;
constexpr double kCaptionSize = 10;
constexpr double kCaptionSpacing = 5;
constexpr double kDisabledOpacity = 0.45;
constexpr double kHoverScale = 1.04;

QColor destructiveRed() { return QColor::fromRgbF(1.0f, 0.23f, 0.21f, 0.92f); }
QColor meetGreen() { return QColor::fromRgbF(0.0f, 0.51f, 0.18f); }

// Repaints `view`, which draws the provider's tile, once the meeting app's icon is read.
void repaintWhenIconArrives(QWidget* view)
{
    QObject::connect(&AppIconProvider::instance(), &AppIconProvider::arrived, view, [view](const QString& key) {
        if (AppIconProvider::isFor(key, kZoomBundleID, kZoomAppName)) view->update();
    });
}

}  // namespace

// ---- The provider's tile ------------------------------------------------------------------------

void paintCallProviderIcon(QPainter& painter, const CallSessionMonitor::Provider& provider, const QRectF& frame)
{
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const double size = frame.width();
    if (provider.kind == ProviderKind::googleMeet) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(meetGreen());
        painter.drawRoundedRect(frame, 0.24 * size, 0.24 * size);
        SymbolIcon::paint(painter, u"video.fill", frame, 0.5 * size, IslandTheme::primary(), QFont::DemiBold);
    } else if (const std::optional<QImage> icon = AppIconProvider::icon(kZoomBundleID, kZoomAppName)) {
        painter.drawImage(frame, *icon);
    } else {
        SymbolIcon::paint(painter, u"video.fill", frame, 0.66 * size, IslandTheme::white(0.85), QFont::DemiBold);
    }
    painter.restore();
}

// ---- The shake ----------------------------------------------------------------------------------------

ShakeOn::ShakeOn(ControlKind kind, Scheduler& scheduler, std::function<void(double)> apply)
    : kind_(kind)
    , apply_(std::move(apply))
    , ticker_(scheduler, [this](double seconds) { return step(seconds); })
{
}

void ShakeOn::follow(const std::optional<CallSessionMonitor::ControlFailure>& failure)
{
    const bool first = !seen_.has_value();
    if (!first && *seen_ == failure) return;
    seen_ = failure;
    if (first || !failure || failure->kind != kind_) return;
    // A shake that is still running swings on to the next rest from where it is.
    from_ = phase_;
    target_ += 1;
    elapsed_ = 0;
    ticker_.start();
}

double ShakeOn::offset(double phase) { return 4 * std::sin(phase * M_PI * 6); }

bool ShakeOn::step(double seconds)
{
    elapsed_ += seconds;
    const double progress = std::min(1.0, elapsed_ / duration);
    phase_ = from_ + (target_ - from_) * progress;
    apply_(progress < 1 ? offset(phase_) : 0);
    return progress < 1;
}

// ---- The card ----------------------------------------------------------------------------------------

CallExpandedView::CallExpandedView(CallSessionMonitor& monitor, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent)
    , monitor_(monitor)
    , scheduler_(scheduler)
{
    repaintWhenIconArrives(this);
    // The buttons stand in a fixed order: microphone, video, share, leave.
    constexpr std::array kinds{ControlKind::mic, ControlKind::camera, ControlKind::share, ControlKind::leave};
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        CallCircleButton* button = buttons_[i] = new CallCircleButton(this);
        shakes_[i] = std::make_unique<ShakeOn>(kinds[i], scheduler_,
                                               [button](double offset) { button->setShakeOffset(offset); });
        connect(button, &CallCircleButton::clicked, this, [this, button] {
            Haptics::tick();
            switch (button->look().kind) {
            case ControlKind::mic: monitor_.toggleMute(); break;
            case ControlKind::camera: monitor_.toggleCamera(); break;
            case ControlKind::share: monitor_.toggleShare(); break;
            case ControlKind::leave: monitor_.leave(); break;
            }
        });
    }
    connect(&monitor_, &CallSessionMonitor::activeChanged, this, &CallExpandedView::follow);
    follow();
}

CallExpandedView::~CallExpandedView() = default;

void CallExpandedView::follow()
{
    session_ = monitor_.active();
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setVisible(session_.has_value());
        if (session_) buttons_[i]->setLook(callButtons(*session_)[i]);
        shakes_[i]->follow(session_ ? session_->failure : std::nullopt);
    }
    elapsed_.clear();
    readClock();
    if (isVisible()) startTicking();
    place();
    update();
}

void CallExpandedView::readClock()
{
    const QString elapsed = session_ ? callElapsedText(session_->startedAt, scheduler_.clock().wallNow()) : QString();
    if (elapsed == elapsed_) return;
    elapsed_ = elapsed;
    update();
}

void CallExpandedView::startTicking()
{
    if (!session_) {
        tick_.cancel();
        return;
    }
    if (!tick_.isActive()) tick_ = scheduler_.every(1.0, [this] { readClock(); });
}

void CallExpandedView::place()
{
    const double rowWidth = width() - 2 * kSide;
    const QSize size = buttons_[0]->sizeHint();
    const double top = height() - kBottom - size.height();
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const double share = rowWidth / buttons_.size();
        buttons_[i]->setGeometry(QRectF(kSide + i * share, top, share, size.height()).toRect());
    }
}

void CallExpandedView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    if (!session_) {
        painter.setFont(IslandLabel::font(kEmptySize, QFont::Normal));
        painter.setPen(IslandTheme::white(0.45));
        painter.drawText(QRectF(0, 0, width(), height() - kBottom), Qt::AlignCenter, islandText("No active call"));
        return;
    }
    const QRectF icon(kSide, 0, kIconSize, kIconSize);
    paintCallProviderIcon(painter, session_->provider, icon);

    // The trailing stack: the elapsed time over the status label.
    const QFont elapsedFont = IslandLabel::font(kElapsedSize, QFont::DemiBold);
    const QFont statusFont = IslandLabel::font(kStatusSize, QFont::DemiBold);
    const double elapsedHeight = QFontMetricsF(elapsedFont).height();
    const double statusHeight = QFontMetricsF(statusFont).height();
    const std::optional<CallLabel> status = callStatusLabel(*session_);
    const double trailingHeight = elapsedHeight + (status ? 3 + statusHeight : 0);
    const double trailingTop = icon.center().y() - trailingHeight / 2;
    const double right = width() - kSide;
    painter.setFont(elapsedFont);
    painter.setPen(IslandTheme::white(0.85));
    IslandLabel::drawFixedDigits(painter, QRectF(0, trailingTop, right, elapsedHeight),
                                 Qt::AlignRight | Qt::AlignVCenter, elapsed_);
    double trailingWidth = IslandLabel::fixedDigitsWidth(elapsedFont, elapsed_);
    if (status) {
        painter.setFont(statusFont);
        painter.setPen(status->color);
        painter.drawText(QRectF(0, trailingTop + elapsedHeight + 3, right, statusHeight),
                         Qt::AlignRight | Qt::AlignVCenter, status->text);
        trailingWidth = std::max(trailingWidth, QFontMetricsF(statusFont).horizontalAdvance(status->text));
    }

    const QFont titleFont = IslandLabel::font(kTitleSize, QFont::Bold);
    const QFont subtitleFont = IslandLabel::font(kSubtitleSize, QFont::Medium);
    const double titleHeight = QFontMetricsF(titleFont).height();
    const double subtitleHeight = QFontMetricsF(subtitleFont).height();
    const double left = icon.right() + kHeaderSpacing;
    const double textWidth = std::max(0.0, right - trailingWidth - kLeastGap - left);
    const double top = icon.center().y() - (titleHeight + 2 + subtitleHeight) / 2;
    painter.setFont(titleFont);
    painter.setPen(IslandTheme::primary());
    painter.drawText(QRectF(left, top, textWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(titleFont).elidedText(session_->title.value_or(islandText("Meeting")),
                                                         Qt::ElideRight, textWidth));
    painter.setFont(subtitleFont);
    painter.setPen(IslandTheme::secondaryText());
    const QRectF subtitle(left, top + titleHeight + 2, textWidth, subtitleHeight);
    painter.save();
    painter.setClipRect(subtitle);
    IslandLabel::drawFixedDigits(painter, subtitle, Qt::AlignLeft | Qt::AlignVCenter, callSubtitle(*session_));
    painter.restore();
}

void CallExpandedView::showEvent(QShowEvent*)
{
    readClock();
    startTicking();
}

void CallExpandedView::hideEvent(QHideEvent*) { tick_.cancel(); }

void CallExpandedView::resizeEvent(QResizeEvent*) { place(); }

// ---- The round button ------------------------------------------------------------------------------

CallCircleButton::CallCircleButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void CallCircleButton::setLook(const CallButtonLook& look)
{
    if (look == look_) return;
    look_ = look;
    setEnabled(look_.enabled);
    setToolTip(look_.hint.isEmpty() ? look_.caption : look_.hint);
    setAccessibleName(look_.caption);
    update();
}

QSize CallCircleButton::sizeHint() const
{
    const double caption = QFontMetricsF(IslandLabel::font(kCaptionSize, QFont::Medium)).height();
    return {int(kCircle), int(std::ceil(kCircle + kCaptionSpacing + caption))};
}

void CallCircleButton::setShakeOffset(double offset)
{
    shakeOffset_ = offset;
    update();
}

void CallCircleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.translate(shakeOffset_, 0);
    const bool enabled = isEnabled();
    painter.setOpacity(enabled ? 1.0 : kDisabledOpacity);
    QRectF circle(width() / 2.0 - kCircle / 2, 0, kCircle, kCircle);
    if (hovering_ && enabled) {
        const QPointF centre = circle.center();
        circle = QRectF(0, 0, kCircle * kHoverScale, kCircle * kHoverScale);
        circle.moveCenter(centre);
    }
    QColor fill;
    QColor symbol;
    switch (look_.style) {
    case CallButtonStyle::active:
        fill = IslandTheme::primary();
        symbol = Qt::black;
        break;
    case CallButtonStyle::idle:
        fill = IslandTheme::white(0.12);
        symbol = IslandTheme::white(0.9);
        break;
    case CallButtonStyle::destructive:
        fill = destructiveRed();
        symbol = IslandTheme::primary();
        break;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(circle);
    if (hovering_ && enabled) {
        painter.setBrush(IslandTheme::white(0.08));
        painter.drawEllipse(circle);
    }
    if (isDown()) {
        painter.setBrush(IslandTheme::black(0.2));
        painter.drawEllipse(circle);
    }
    SymbolIcon::paint(painter, look_.symbol, circle, kCircleSymbolSize, symbol, QFont::DemiBold);
    const QFont caption = IslandLabel::font(kCaptionSize, QFont::Medium);
    painter.setFont(caption);
    painter.setPen(IslandTheme::white(enabled ? 0.55 : 0.3));
    const QRectF line(0, kCircle + kCaptionSpacing, width(), height() - kCircle - kCaptionSpacing);
    painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop,
                     QFontMetricsF(caption).elidedText(look_.caption, Qt::ElideRight, line.width()));
}

void CallCircleButton::enterEvent(QEnterEvent*)
{
    hovering_ = true;
    update();
}

void CallCircleButton::leaveEvent(QEvent*)
{
    hovering_ = false;
    update();
}

// ---- The compact accessory ----------------------------------------------------------------------

CallChipButton::CallChipButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
}

void CallChipButton::setLook(const CallChipLook& look)
{
    if (look == look_) return;
    look_ = look;
    setToolTip(look_.label);
    setAccessibleName(look_.label);
    update();
}

void CallChipButton::setShakeOffset(double offset)
{
    shakeOffset_ = offset;
    update();
}

void CallChipButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(shakeOffset_, 0);
    QRectF face(0, 0, 26, 22);
    face.moveCenter(QRectF(rect()).center());
    painter.setOpacity(isEnabled() ? 1.0 : kDisabledOpacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(IslandTheme::white(isDown() && isEnabled() ? 0.18 : 0.09));
    painter.drawRoundedRect(face, 7, 7);
    SymbolIcon::paint(painter, look_.symbol, face, 11, look_.tint, QFont::Bold);
}

namespace {

// The provider's tile at a fixed size.
class ProviderIconView final : public QWidget {
public:
    ProviderIconView(double side, QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setFixedSize(int(side), int(side));
        repaintWhenIconArrives(this);
    }
    void setProvider(const CallSessionMonitor::Provider& provider)
    {
        if (provider == provider_) return;
        provider_ = provider;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintCallProviderIcon(painter, provider_, rect());
    }

private:
    CallSessionMonitor::Provider provider_;
};

QWidget* flankRow(std::initializer_list<QWidget*> items)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (QWidget* item : items) layout->addWidget(item, 0, Qt::AlignVCenter);
    return row;
}

}  // namespace

CompactCallIslandView::CompactCallIslandView(CallSessionMonitor& monitor, Scheduler& scheduler, FlankLedger& flanks,
                                             double notchGapWidth, QWidget* parent)
    : CompactAccessoryView(flanks, CompactAccessory::call, notchGapWidth, parent)
    , monitor_(monitor)
    , scheduler_(scheduler)
    , elapsed_(new IslandLabel({}, QStringLiteral("0:00"), {13, QFont::DemiBold, IslandTheme::white(0.9), true}))
    , icon_(new ProviderIconView(18))
    , mic_(new CallChipButton)
    , leave_(new CallChipButton)
    , micShake_(ControlKind::mic, scheduler_, [this](double offset) { mic_->setShakeOffset(offset); })
    , leaveShake_(ControlKind::leave, scheduler_, [this](double offset) { leave_->setShakeOffset(offset); })
{
    connect(mic_, &CallChipButton::clicked, this, [this] {
        Haptics::tick();
        monitor_.toggleMute();
    });
    connect(leave_, &CallChipButton::clicked, this, [this] {
        Haptics::tick();
        monitor_.leave();
    });
    showFlanks(flankRow({icon_, elapsed_}), flankRow({mic_, leave_}));
    connect(&monitor_, &CallSessionMonitor::activeChanged, this, &CompactCallIslandView::follow);
    follow();
}

QString CompactCallIslandView::elapsedText() const { return elapsed_->text(); }

void CompactCallIslandView::follow()
{
    session_ = monitor_.active();
    const std::optional<CallSessionMonitor::ControlFailure> failure = session_ ? session_->failure : std::nullopt;
    micShake_.follow(failure);
    leaveShake_.follow(failure);
    if (!session_) {
        tick_.cancel();
        return;
    }
    static_cast<ProviderIconView*>(icon_)->setProvider(session_->provider);
    mic_->setLook(callMicChip(session_->micMuted));
    // Meet's tab is asked to leave only through its page's own button, read on the accessibility
    // bus: without it the chip stays, dimmed and inert.
    const bool canLeave = CallSessionMonitor::canControl(*session_, ControlKind::leave);
    leave_->setLook({QStringLiteral("phone.down.fill"), IslandTheme::systemRed(),
                     canLeave ? islandText("Leave meeting") : islandText("Leave from the Meet tab")});
    leave_->setEnabled(canLeave);
    readClock();
}

void CompactCallIslandView::readClock()
{
    if (session_) elapsed_->setText(callElapsedText(session_->startedAt, scheduler_.clock().wallNow()));
}

void CompactCallIslandView::showEvent(QShowEvent*)
{
    readClock();
    tick_ = scheduler_.every(1.0, [this] { readClock(); });
}

void CompactCallIslandView::hideEvent(QHideEvent*) { tick_.cancel(); }

// ---- The incoming call ------------------------------------------------------------------------------

namespace {

constexpr double kRingPadding = 7;
constexpr double kAvatar = 54;
constexpr double kRingSpacing = 14;
constexpr double kActionCircle = 40;
constexpr double kActionSpacing = 4;
constexpr double kActionLabelSize = 10;

// A round call button with its label under it; it acts at once, without a tap.
class CallActionButton final : public QAbstractButton {
public:
    CallActionButton(QString symbol, const QString& label, QColor color, QWidget* parent)
        : QAbstractButton(parent)
        , symbol_(std::move(symbol))
        , color_(std::move(color))
    {
        setText(label);
        setToolTip(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(IslandLabel::font(kActionLabelSize, QFont::DemiBold));
        return {int(std::ceil(std::max(kActionCircle, metrics.horizontalAdvance(text())))),
                int(std::ceil(kActionCircle + kActionSpacing + metrics.height()))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const QRectF circle(width() / 2.0 - kActionCircle / 2, 0, kActionCircle, kActionCircle);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isDown() ? color_.darker(120) : color_);
        painter.drawEllipse(circle);
        SymbolIcon::paint(painter, symbol_, circle, 14, IslandTheme::primary(), QFont::Bold);
        painter.setFont(IslandLabel::font(kActionLabelSize, QFont::DemiBold));
        painter.setPen(IslandTheme::white(0.48));
        painter.drawText(QRectF(0, kActionCircle + kActionSpacing, width(), height() - kActionCircle - kActionSpacing),
                         Qt::AlignHCenter | Qt::AlignTop, text());
    }

private:
    QString symbol_;
    QColor color_;
};

}  // namespace

IncomingCallActivityView::IncomingCallActivityView(std::optional<IncomingCall> call, std::function<void()> dismiss,
                                                   QWidget* parent)
    : QWidget(parent)
    , call_(std::move(call))
    , dismiss_(std::move(dismiss))
    , decline_(new CallActionButton(QStringLiteral("phone.down.fill"), islandText("Decline"),
                                    QColor::fromRgbF(1.0f, 0.24f, 0.21f), this))
    , accept_(new CallActionButton(QStringLiteral("phone.fill"), islandText("Accept"),
                                   QColor::fromRgbF(0.18f, 0.84f, 0.31f), this))
{
    for (QAbstractButton* button : {decline_, accept_})
        connect(button, &QAbstractButton::clicked, this, [this] { dismiss_(); });
}

void IncomingCallActivityView::setCall(std::optional<IncomingCall> call)
{
    if (call == call_) return;
    call_ = std::move(call);
    update();
}

QString IncomingCallActivityView::avatarText() const
{
    const QString initials = call_.value_or(IncomingCall{islandText("Incoming Call"), {}}).initials();
    return initials.isEmpty() ? QStringLiteral("?") : initials;
}

void IncomingCallActivityView::place()
{
    const double bottom = height() - kRingPadding;
    double right = width() - kRingPadding;
    for (QAbstractButton* button : {accept_, decline_}) {
        const QSize size = button->sizeHint();
        right -= size.width();
        button->setGeometry(int(right), int((bottom - size.height()) / 2), size.width(), size.height());
        right -= kRingSpacing;
    }
}

void IncomingCallActivityView::resizeEvent(QResizeEvent*) { place(); }

void IncomingCallActivityView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const double bottom = height() - kRingPadding;
    const QRectF avatar(kRingPadding, (bottom - kAvatar) / 2, kAvatar, kAvatar);
    QLinearGradient fill(avatar.topLeft(), avatar.bottomRight());
    fill.setColorAt(0, QColor::fromRgbF(0.26f, 0.68f, 0.94f));
    fill.setColorAt(1, QColor::fromRgbF(0.28f, 0.82f, 0.64f));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(avatar);
    painter.setFont(IslandLabel::font(17, QFont::Bold));
    painter.setPen(IslandTheme::primary());
    painter.drawText(avatar, Qt::AlignCenter, avatarText());

    const std::optional<IncomingCall>& call = call_;
    const QFont source = IslandLabel::font(10, QFont::DemiBold);
    const QFont name = IslandLabel::font(17, QFont::Bold);
    const double sourceHeight = QFontMetricsF(source).height();
    const double nameHeight = QFontMetricsF(name).height();
    const double left = avatar.right() + kRingSpacing;
    const double textWidth = std::max(0.0, decline_->x() - kRingSpacing - left);
    const double top = avatar.center().y() - (sourceHeight + 2 + nameHeight) / 2;
    painter.setFont(source);
    painter.setPen(IslandTheme::secondaryText());
    painter.drawText(
        QRectF(left, top, textWidth, sourceHeight), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(source).elidedText(call ? call->source : islandText("from iPhone"), Qt::ElideRight, textWidth));
    painter.setFont(name);
    painter.setPen(IslandTheme::primary());
    painter.drawText(
        QRectF(left, top + sourceHeight + 2, textWidth, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(name).elidedText(call ? call->name : islandText("Incoming Call"), Qt::ElideRight, textWidth));
}
