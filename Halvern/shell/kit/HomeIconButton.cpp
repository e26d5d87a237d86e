#include "shell/kit/HomeIconButton.h"

#include "foundation/AppSettings.h"
#include "foundation/Haptics.h"
#include "media/FocusTimerService.h"
#include "shell/kit/FrameTicker.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/SymbolIcon.h"
#include "shell/kit/IslandText.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr double kSymbolSize = 10;
constexpr double kLabelSize = 11;
constexpr double kSpacing = 4;
constexpr double kHorizontalPadding = 8;
constexpr int kHeight = 24;
constexpr double kHoverFillOpacity = 0.08;

QFont labelFont() { return IslandLabel::font(kLabelSize, QFont::DemiBold); }

double symbolSide() { return kSymbolSize * SymbolIcon::kEmPerFontSize; }

}  // namespace

HoverFill::HoverFill(QWidget& owner, Scheduler& scheduler, const AppSettings& settings)
    : owner_(owner)
    , settings_(settings)
    , frames_(std::make_unique<FrameTicker>(scheduler, [this](double seconds) {
        level_.step(seconds);
        owner_.update();
        return level_.isMoving();
    }))
{
}

HoverFill::~HoverFill() = default;

void HoverFill::setHovering(bool hovering)
{
    if (hovering == hovering_) return;
    hovering_ = hovering;
    level_.animateTo(hovering ? 1 : 0, Springs::download(settings_.animationSpeed()));
    if (level_.isMoving()) frames_->start();
    owner_.update();
}

HomeIconButton::HomeIconButton(QString symbol, QString help, QColor tint, std::function<void()> action,
                               Scheduler& scheduler, const AppSettings& settings, QWidget* parent)
    : QWidget(parent)
    , symbol_(std::move(symbol))
    , help_(std::move(help))
    , tint_(std::move(tint))
    , action_(std::move(action))
    , hover_(*this, scheduler, settings)
{
    setCursor(Qt::PointingHandCursor);
    setToolTip(help_);
    updateDescription();
}

HomeIconButton::~HomeIconButton() = default;

void HomeIconButton::setLabel(const QString& label)
{
    if (label == label_) return;
    label_ = label;
    updateDescription();
    updateGeometry();
    update();
}

void HomeIconButton::setTint(const QColor& tint)
{
    if (tint == tint_) return;
    tint_ = tint;
    update();
}

void HomeIconButton::updateDescription() { setAccessibleName(help_ + QStringLiteral(": ") + label_); }

void HomeIconButton::press()
{
    Haptics::tick();
    if (action_) action_();
}

QSize HomeIconButton::sizeHint() const
{
    double width = symbolSide() + 2 * kHorizontalPadding;
    if (!label_.isEmpty()) width += kSpacing + IslandLabel::fixedDigitsWidth(labelFont(), label_);
    return {int(std::ceil(width)), kHeight};
}

void HomeIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QRectF area = rect();
    if (hover_.level() > 0.001) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(IslandTheme::white(kHoverFillOpacity * std::min(hover_.level(), 1.0)));
        painter.drawRoundedRect(area, area.height() / 2, area.height() / 2);
    }
    const double contentWidth = sizeHint().width() - 2 * kHorizontalPadding;
    double x = area.left() + (area.width() - contentWidth) / 2;
    SymbolIcon::paint(painter, symbol_, QRectF(x, area.top(), symbolSide(), area.height()), kSymbolSize, tint_,
                      QFont::DemiBold);
    if (label_.isEmpty()) return;
    x += symbolSide() + kSpacing;
    painter.setFont(labelFont());
    painter.setPen(tint_);
    IslandLabel::drawFixedDigits(painter, QRectF(x, area.top(), area.right() - x, area.height()),
                                 Qt::AlignLeft | Qt::AlignVCenter, label_);
}

void HomeIconButton::enterEvent(QEnterEvent*) { hover_.setHovering(true); }

void HomeIconButton::leaveEvent(QEvent*) { hover_.setHovering(false); }

void HomeIconButton::mousePressEvent(QMouseEvent* event)
{
    // The press is the button's: the island under it does not take it as a tap.
    event->accept();
}

void HomeIconButton::mouseReleaseEvent(QMouseEvent* event)
{
    const QRectF area = rect();
    QPainterPath capsule;
    capsule.addRoundedRect(area, area.height() / 2, area.height() / 2);
    if (event->button() == Qt::LeftButton && capsule.contains(event->position())) press();
}

FocusQuickButton::FocusQuickButton(FocusTimerService& timer, std::function<void()> action, Scheduler& scheduler,
                                   const AppSettings& settings, QWidget* parent)
    : HomeIconButton(QStringLiteral("timer"), islandText("Focus timer"), IslandTheme::white(0.85), std::move(action),
                     scheduler, settings, parent)
    , timer_(timer)
{
    connect(&timer_, &FocusTimerService::remainingChanged, this, &FocusQuickButton::refresh);
    connect(&timer_, &FocusTimerService::isRunningChanged, this, &FocusQuickButton::refresh);
    refresh();
}

void FocusQuickButton::refresh()
{
    const bool running = timer_.isRunning();
    setLabel(running ? timer_.formattedRemaining() : islandText("Focus"));
    setTint(running ? IslandTheme::focusTimer() : IslandTheme::white(0.85));
}
