#include "shell/peek/SystemHUDPeekView.h"

#include "foundation/AppSettings.h"
#include "foundation/MediaModule.h"
#include "media/FocusTimerService.h"
#include "shell/island/CompactFlanks.h"
#include "shell/peek/DeviceArt.h"
#include "shell/peek/HudRules.h"
#include "shell/peek/HudVisuals.h"
#include "shell/peek/PeekActivityView.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/MorphIn.h"
#include "shell/peek/SmoothSystemSlider.h"
#include "shell/kit/SymbolIcon.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

using island::IslandActivity;

namespace {

constexpr double kNameSymbolSize = 14;
constexpr QSizeF kNameSymbolFrame{17, 18};
constexpr double kNameGap = 7;
constexpr double kNameSize = 12;
constexpr double kSideSymbolSize = 15;
constexpr double kBudHeight = 18;
constexpr double kBatteryGap = 7;
constexpr double kBatteryTextSize = 12;
constexpr double kDisconnectedSize = 10;
constexpr double kCountdownSize = 11;
constexpr double kSymbolSwapScale = 0.86;
constexpr double kStripEnterScale = 0.94;

// The spring a new symbol comes in with, and the one the battery strip enters with.
Spring symbolSpring(double speed) { return {0.7 * speed, 0.8}; }

QString hudLabel(IslandActivity activity)
{
    switch (activity) {
    case IslandActivity::volume: return QStringLiteral("Sound");
    case IslandActivity::brightness: return QStringLiteral("Brightness");
    default: return QStringLiteral("Battery");
    }
}

// The symbol and name left of the notch. A new symbol grows in from a little smaller while
// the old one fades out.
class HudName final : public QWidget {
public:
    HudName(Scheduler& scheduler, double speed, QString symbol, QString label, QWidget* parent = nullptr)
        : QWidget(parent)
        , symbol_(std::move(symbol))
        , label_(std::move(label))
        , speed_(speed)
        , swap_(1)
        , ticker_(scheduler, [this](double seconds) {
            swap_.step(seconds);
            update();
            return swap_.isMoving();
        })
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setSymbol(const QString& symbol)
    {
        if (symbol == symbol_) return;
        previous_ = symbol_;
        symbol_ = symbol;
        swap_.jumpTo(0);
        swap_.animateTo(1, symbolSpring(speed_));
        if (swap_.isMoving()) {
            ticker_.start();
        } else {
            previous_.clear();
        }
        update();
    }
    const QString& symbol() const { return symbol_; }

    QSize sizeHint() const override
    {
        const QFont font = IslandLabel::font(kNameSize, QFont::Medium);
        const double width = kNameSymbolFrame.width() + kNameGap + QFontMetricsF(font).horizontalAdvance(label_);
        return {static_cast<int>(std::ceil(width)), static_cast<int>(kNameSymbolFrame.height())};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame(0, (height() - kNameSymbolFrame.height()) / 2, kNameSymbolFrame.width(),
                           kNameSymbolFrame.height());
        const double p = swap_.value();
        const auto drawSymbol = [&](const QString& symbol, double presence) {
            if (symbol.isEmpty() || presence <= 0) return;
            const double scale = kSymbolSwapScale + (1 - kSymbolSwapScale) * presence;
            QRectF scaled(0, 0, frame.width() * scale, frame.height() * scale);
            scaled.moveCenter(frame.center());
            painter.setOpacity(std::clamp(presence, 0.0, 1.0));
            SymbolIcon::paint(painter, symbol, scaled, kNameSymbolSize * scale, IslandTheme::primary(), QFont::Medium);
        };
        if (swap_.isMoving()) drawSymbol(previous_, 1 - p);
        drawSymbol(symbol_, swap_.isMoving() ? p : 1);
        painter.setOpacity(1);
        const QFont font = IslandLabel::font(kNameSize, QFont::Medium);
        const QRectF text(frame.right() + kNameGap, 0, std::max(0.0, width() - frame.right() - kNameGap), height());
        painter.setFont(font);
        painter.setPen(IslandTheme::primary());
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(font).elidedText(label_, Qt::ElideRight, text.width()));
    }

private:
    QString symbol_;
    QString previous_;
    QString label_;
    double speed_;
    SpringAnimator swap_;
    FrameTicker ticker_;
};

// The battery's percentage and symbol right of the notch, in the battery's colour.
class BatteryValue final : public QWidget {
public:
    explicit BatteryValue(const TransientActivity& activity, QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setActivity(activity);
    }

    void setActivity(const TransientActivity& activity)
    {
        const QString text = percentText(HudRules::shownLevel(activity));
        const QString symbol = HudRules::batterySymbol(activity);
        const QColor color = HudRules::batteryColor(activity);
        if (text == text_ && symbol == symbol_ && color == color_) return;
        const bool resized = text != text_;
        text_ = text;
        symbol_ = symbol;
        color_ = color;
        if (resized) updateGeometry();
        update();
    }
    const QString& text() const { return text_; }
    QColor color() const { return color_; }

    QSize sizeHint() const override
    {
        const double width = IslandLabel::fixedDigitsWidth(font(), text_) + kBatteryGap + symbolSide();
        return {static_cast<int>(std::ceil(width)), static_cast<int>(symbolSide())};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double textWidth = IslandLabel::fixedDigitsWidth(font(), text_);
        painter.setFont(font());
        painter.setPen(color_);
        IslandLabel::drawFixedDigits(painter, QRectF(0, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter,
                                     text_);
        const double side = symbolSide();
        SymbolIcon::paint(painter, symbol_, QRectF(textWidth + kBatteryGap, (height() - side) / 2, side, side),
                          kSideSymbolSize, color_, QFont::DemiBold);
    }

private:
    static QFont font() { return IslandLabel::font(kBatteryTextSize, QFont::DemiBold); }
    static double symbolSide() { return std::ceil(kSideSymbolSize * SymbolIcon::kEmPerFontSize); }

    QString text_;
    QString symbol_;
    QColor color_;
};

}  // namespace

SystemHUDPeekView::SystemHUDPeekView(const std::function<PeekSides()>& mediaSides, FocusTimerService& focusTimer,
                                     FlankLedger& flanks, AppSettings& settings, Scheduler& scheduler,
                                     double notchGapWidth, std::optional<DeviceBatteryDetails> battery,
                                     const TransientActivity& activity, QWidget* parent)
    : QWidget(parent)
    , focusTimer_(focusTimer)
    , settings_(settings)
    , scheduler_(scheduler)
    , activity_(activity)
    , battery_(std::move(battery))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const PeekSides sides = activity_.kind == IslandActivity::media ? mediaSides() : PeekSides{makeLeft(), makeRight()};
    flanks_ = new CompactFlanks(flanks, FlankKey::hud(activity_.kind), notchGapWidth, sides.left, sides.right, this);
    if (HudRules::showsBatteryStrip(activity_, battery_))
        strip_ = new BatteryComponentsStrip(*battery_, settings_, this);
    place();
}

std::optional<QString> SystemHUDPeekView::connectVideoFile(const TransientActivity& activity,
                                                           const std::optional<DeviceBatteryDetails>& battery)
{
    std::optional<QString> file =
        DeviceVideoArt::videoFile(battery ? battery->productID : std::nullopt, activity.title);
    // Without the media module the clip cannot play: the peek shows the drawings instead.
    if (file && !MediaModule::loaded()) return std::nullopt;
    return file;
}

SystemHUDPeekView::DeviceLook SystemHUDPeekView::deviceLook() const
{
    const std::optional<QString> video = connectVideoFile(activity_, battery_);
    return {
        HudRules::deviceArt(video.has_value(), HudRules::isBudsDevice(activity_, battery_), EarbudArt::hasBudsArt()),
        video};
}

QWidget* SystemHUDPeekView::makeLeft()
{
    Scheduler& scheduler = scheduler_;
    switch (activity_.kind) {
    case IslandActivity::volume:
    case IslandActivity::brightness:
    case IslandActivity::battery:
        return new HudName(scheduler, settings_.animationSpeed(), HudRules::symbol(activity_),
                           hudLabel(activity_.kind));
    case IslandActivity::connectivity: {
        const bool connected = HudRules::isConnected(activity_);
        shownLook_ = deviceLook();
        switch (shownLook_.art) {
        case HudRules::DeviceArt::video: return new DeviceSpinVideo(scheduler, *shownLook_.video, connected);
        case HudRules::DeviceArt::buds: return new BudsPairArt(scheduler, connected, kBudHeight);
        case HudRules::DeviceArt::symbol: return new SpinningDeviceSymbol(scheduler, activity_.symbol, connected);
        }
        return nullptr;
    }
    case IslandActivity::airdrop:
        return new IslandLabel(QStringLiteral("dot.radiowaves.left.and.right"), {},
                               {kSideSymbolSize, QFont::Medium, IslandTheme::airDrop()});
    default:  // focus
        return new IslandLabel(QStringLiteral("timer"), {}, {kSideSymbolSize, QFont::DemiBold, IslandTheme::accent()});
    }
}

QWidget* SystemHUDPeekView::makeRight()
{
    Scheduler& scheduler = scheduler_;
    switch (activity_.kind) {
    case IslandActivity::volume:
    case IslandActivity::brightness:
        return new SmoothSystemSlider(scheduler, HudRules::shownLevel(activity_), activity_.bump, activity_.atLimit);
    case IslandActivity::battery: return new BatteryValue(activity_);
    case IslandActivity::connectivity:
        if (HudRules::isConnected(activity_)) return new ConnectRing(scheduler, HudRules::ringFill(battery_));
        return new IslandLabel({}, QStringLiteral("Disconnected"),
                               {kDisconnectedSize, QFont::DemiBold, IslandTheme::white(0.45)});
    case IslandActivity::airdrop: return new AirDropCompactStatus(scheduler, activity_);
    default: {  // focus
        FocusTimerService& timer = focusTimer_;
        auto* countdown = new IslandLabel({}, timer.formattedRemaining(),
                                          {kCountdownSize, QFont::DemiBold, IslandTheme::white(0.82), true});
        connect(&timer, &FocusTimerService::remainingChanged, countdown,
                [countdown, &timer] { countdown->setText(timer.formattedRemaining()); });
        return countdown;
    }
    }
}

void SystemHUDPeekView::setActivity(const TransientActivity& activity)
{
    if (activity.kind != activity_.kind) return;  // another activity gets a view of its own
    activity_ = activity;
    QWidget* left = flanks_->leftSide();
    QWidget* right = flanks_->rightSide();
    if (auto* name = dynamic_cast<HudName*>(left)) name->setSymbol(HudRules::symbol(activity_));
    if (auto* slider = qobject_cast<SmoothSystemSlider*>(right))
        slider->setLevel(HudRules::shownLevel(activity_), activity_.bump, activity_.atLimit);
    if (auto* battery = dynamic_cast<BatteryValue*>(right)) battery->setActivity(activity_);
    if (auto* status = qobject_cast<AirDropCompactStatus*>(right)) status->setActivity(activity_);
    followBattery();
}

void SystemHUDPeekView::setBattery(std::optional<DeviceBatteryDetails> battery)
{
    battery_ = std::move(battery);
    followBattery();
}

void SystemHUDPeekView::followBattery()
{
    // What the device reports after it connected (its product, its earbuds' levels) may call
    // for another picture of it.
    if (activity_.kind == IslandActivity::connectivity && deviceLook() != shownLook_) {
        flanks_->setLeftSide(makeLeft());
    }
    if (auto* ring = qobject_cast<ConnectRing*>(flanks_->rightSide())) ring->setTarget(HudRules::ringFill(battery_));
    const bool shows = HudRules::showsBatteryStrip(activity_, battery_);
    if (shows && strip_) {
        strip_->setBattery(*battery_);
    } else if (shows) {
        strip_ = new BatteryComponentsStrip(*battery_, settings_, this);
        place();
        strip_->show();
        new FadeTransition(*strip_, FadeTransition::Direction::in, kStripEnterScale,
                           Springs::settle(settings_.animationSpeed()), scheduler_);
    } else if (strip_) {
        BatteryComponentsStrip* leaving = strip_;
        strip_ = nullptr;
        new FadeTransition(*leaving, FadeTransition::Direction::out, kStripEnterScale,
                           Springs::settle(settings_.animationSpeed()), scheduler_);
    }
    place();
}

void SystemHUDPeekView::place()
{
    if (!flanks_) return;  // laid out while its sides are still being made: they place themselves
    const double strip = HudRules::stripHeight(activity_, battery_);
    flanks_->setGeometry(QRectF(0, 0, width(), std::max(0.0, height() - strip)).toRect());
    if (strip_) strip_->setGeometry(QRectF(0, height() - strip, width(), strip).toRect());
}

void SystemHUDPeekView::resizeEvent(QResizeEvent*) { place(); }
