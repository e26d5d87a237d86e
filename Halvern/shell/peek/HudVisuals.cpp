#include "shell/peek/HudVisuals.h"

#include "foundation/AppSettings.h"
#include "shell/peek/DeviceArt.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/OwnGround.h"
#include "shell/kit/SymbolIcon.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

constexpr double kStatusSymbolSize = 15;
constexpr double kSpinnerSide = 16;
constexpr double kSpinnerTurnsPerSecond = 1.25;
constexpr double kStripSymbolSize = 12;
constexpr double kStripLevelSize = 13;
constexpr double kLevelBarHeight = 4;
constexpr double kRingLine = 2;
constexpr double kDeviceSymbolSize = 16;
constexpr double kDeviceSymbolPerspective = 0.45;
constexpr double kBudsPerspective = 0.55;
constexpr double kBudsGap = 3;
constexpr double kRockDegrees = 24;
constexpr double kRockSeconds = 2;
constexpr double kStartScale = 0.86;

QPen ringPen(const QColor& color, double width, Qt::PenCapStyle cap)
{
    QPen pen(color, width);
    pen.setCapStyle(cap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

QImage firstArt(const QList<QString>& names, int width)
{
    for (const QString& name : names) {
        QImage image = EarbudArt::image(name, width);
        if (!image.isNull()) return image;
    }
    return {};
}

// An image's width when drawn `height` high with its aspect kept.
double widthAt(const QImage& image, double height)
{
    return image.isNull() || image.height() == 0 ? 0 : height * image.width() / image.height();
}

}  // namespace

QTransform turnAboutVerticalAxis(const QRectF& frame, double degrees, double perspective)
{
    const double radians = degrees * std::numbers::pi / 180;
    const double depth = perspective > 0 ? std::max(frame.width(), frame.height()) / perspective : 0;
    // A point x from the axis turns to x·cos θ and comes nearer by x·sin θ; the nearer, the
    // larger it is drawn.
    const QTransform turn(std::cos(radians), 0, depth > 0 ? -std::sin(radians) / depth : 0, 0, 1, 0, 0, 0, 1);
    const QPointF centre = frame.center();
    return QTransform::fromTranslate(-centre.x(), -centre.y()) * turn *
           QTransform::fromTranslate(centre.x(), centre.y());
}

// --- AirDropCompactStatus ---

AirDropCompactStatus::AirDropCompactStatus(Scheduler& scheduler, const TransientActivity& activity, QWidget* parent)
    : QWidget(parent)
    , mark_(HudRules::airDropMark(activity))
    , spinner_(scheduler, [this](double seconds) {
        turn_ = std::fmod(turn_ + seconds * kSpinnerTurnsPerSecond, 1.0);
        // On the island's body a turn repaints the spinner alone.
        OwnGround::follow(*this);
        update();
        return mark_ == HudRules::AirDropMark::spinner;
    })
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AirDropCompactStatus::setActivity(const TransientActivity& activity)
{
    const HudRules::AirDropMark mark = HudRules::airDropMark(activity);
    if (mark == mark_) return;
    mark_ = mark;
    follow();
    update();
}

void AirDropCompactStatus::follow()
{
    if (mark_ == HudRules::AirDropMark::spinner && isVisible()) {
        spinner_.start();
    } else {
        spinner_.stop();
    }
}

void AirDropCompactStatus::showEvent(QShowEvent*) { follow(); }
void AirDropCompactStatus::hideEvent(QHideEvent*) { spinner_.stop(); }

void AirDropCompactStatus::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    OwnGround::paint(*this, painter);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    switch (mark_) {
    case HudRules::AirDropMark::complete:
        SymbolIcon::paint(painter, u"checkmark.circle.fill", area, kStatusSymbolSize, IslandTheme::accent(),
                          QFont::DemiBold);
        return;
    case HudRules::AirDropMark::choose:
        SymbolIcon::paint(painter, u"hand.tap.fill", area, kStatusSymbolSize, IslandTheme::airDrop(), QFont::DemiBold);
        return;
    case HudRules::AirDropMark::failed:
        SymbolIcon::paint(painter, u"exclamationmark.circle.fill", area, kStatusSymbolSize, IslandTheme::systemRed(),
                          QFont::DemiBold);
        return;
    case HudRules::AirDropMark::spinner: {
        // The platform's small indeterminate spinner: a faint track and a quarter arc going round.
        const QRectF ring(area.center().x() - kSpinnerSide / 2 + 1, area.center().y() - kSpinnerSide / 2 + 1,
                          kSpinnerSide - 2, kSpinnerSide - 2);
        QColor track = IslandTheme::airDrop();
        track.setAlphaF(0.25f);
        painter.setPen(ringPen(track, 2, Qt::FlatCap));
        painter.drawEllipse(ring);
        painter.setPen(ringPen(IslandTheme::airDrop(), 2, Qt::RoundCap));
        painter.drawArc(ring, static_cast<int>(std::lround((90 - turn_ * 360) * 16)), -100 * 16);
        return;
    }
    }
}

// --- BatteryComponentsStrip ---

BatteryComponentsStrip::BatteryComponentsStrip(const DeviceBatteryDetails& battery, AppSettings& settings,
                                               QWidget* parent)
    : QWidget(parent)
    , settings_(settings)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&settings_, &AppSettings::showPercentagesChanged, this, qOverload<>(&QWidget::update));
    setBattery(battery);
}

QImage BatteryComponentsStrip::art(const HudRules::StripEntry& entry)
{
    // Drawn at four times the strip's height, so it stays sharp on a scaled screen.
    return firstArt(entry.art, static_cast<int>(artHeight * 4));
}

void BatteryComponentsStrip::setBattery(const DeviceBatteryDetails& battery)
{
    const QList<HudRules::StripEntry> entries = HudRules::stripEntries(battery);
    if (entries == entries_) return;
    entries_ = entries;
    art_.clear();
    for (const HudRules::StripEntry& entry : entries_) art_.append(art(entry));
    update();
}

double BatteryComponentsStrip::levelWidth(int level) const
{
    if (!settings_.showPercentages()) return HudRules::levelTrackWidth;
    return IslandLabel::fixedDigitsWidth(IslandLabel::font(kStripLevelSize, QFont::DemiBold),
                                         percentText(level / 100.0));
}

double BatteryComponentsStrip::artWidth(int index) const
{
    const QImage& image = art_[index];
    return image.isNull() ? std::ceil(kStripSymbolSize * SymbolIcon::kEmPerFontSize) : widthAt(image, artHeight);
}

QList<BatteryComponentsStrip::EntryFrames> BatteryComponentsStrip::entryFrames(const QRectF& area) const
{
    QList<EntryFrames> frames;
    double total = 0;
    for (int i = 0; i < entries_.size(); ++i)
        total += artWidth(i) + artGap + levelWidth(entries_[i].level) + (i > 0 ? entrySpacing : 0);
    const double midY = area.top() + (area.height() - bottomPadding) / 2;
    double x = area.center().x() - total / 2;
    for (int i = 0; i < entries_.size(); ++i) {
        const double art = artWidth(i);
        const double level = levelWidth(entries_[i].level);
        frames.append({QRectF(x, midY - artHeight / 2, art, artHeight),
                       QRectF(x + art + artGap, midY - artHeight / 2, level, artHeight)});
        x += art + artGap + level + entrySpacing;
    }
    return frames;
}

void BatteryComponentsStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QList<EntryFrames> frames = entryFrames(rect());
    const QFont levelFont = IslandLabel::font(kStripLevelSize, QFont::DemiBold);
    for (int i = 0; i < entries_.size(); ++i) {
        const HudRules::StripEntry& entry = entries_[i];
        const EntryFrames& frame = frames[i];
        const bool low = HudRules::isLowLevel(entry.level);
        if (art_[i].isNull()) {
            SymbolIcon::paint(painter, entry.symbol, frame.art, kStripSymbolSize, IslandTheme::white(0.75),
                              QFont::Medium);
        } else {
            painter.drawImage(frame.art, art_[i]);
        }
        if (settings_.showPercentages()) {
            painter.setFont(levelFont);
            painter.setPen(low ? IslandTheme::systemRed() : IslandTheme::white(0.92));
            IslandLabel::drawFixedDigits(painter, frame.level, Qt::AlignLeft | Qt::AlignVCenter,
                                         percentText(entry.level / 100.0));
        } else {
            const double top = frame.level.center().y() - kLevelBarHeight / 2;
            const double radius = kLevelBarHeight / 2;
            painter.setPen(Qt::NoPen);
            painter.setBrush(IslandTheme::white(0.18));
            painter.drawRoundedRect(QRectF(frame.level.left(), top, HudRules::levelTrackWidth, kLevelBarHeight), radius,
                                    radius);
            painter.setBrush(low ? IslandTheme::systemRed() : IslandTheme::white(0.8));
            painter.drawRoundedRect(
                QRectF(frame.level.left(), top, HudRules::levelBarWidth(entry.level), kLevelBarHeight), radius, radius);
        }
    }
}

// --- ConnectRing ---

ConnectRing::ConnectRing(Scheduler& scheduler, double target, QWidget* parent)
    : QWidget(parent)
    , target_(target)
    , ticker_(scheduler, [this](double seconds) {
        progress_.step(seconds);
        update();
        return progress_.isMoving();
    })
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    start_ = scheduler.after(delay, [this] { fillToTarget(); });
}

void ConnectRing::setTarget(double target)
{
    if (target == target_) return;
    target_ = target;
    if (!start_.isActive()) fillToTarget();
}

void ConnectRing::fillToTarget()
{
    progress_.animateTo(HudRules::ringFill(target_), fill);
    if (progress_.isMoving()) ticker_.start();
}

void ConnectRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double inset = kRingLine / 2;
    const QRectF ring(rect().center().x() - ringSide / 2 + inset, rect().center().y() - ringSide / 2 + inset,
                      ringSide - kRingLine, ringSide - kRingLine);
    painter.setPen(ringPen(IslandTheme::white(0.12), kRingLine, Qt::FlatCap));
    painter.drawEllipse(ring);
    const double sweep = std::clamp(progress_.value(), 0.0, 1.0) * 360;
    if (sweep <= 0) return;
    // The glow: wider, fainter strokes under the arc.
    for (const auto& [width, alpha] : {std::pair{6.0, 0.12}, std::pair{4.0, 0.22}}) {
        QColor glow = IslandTheme::systemGreen();
        glow.setAlphaF(static_cast<float>(alpha));
        painter.setPen(ringPen(glow, width, Qt::RoundCap));
        painter.drawArc(ring, 90 * 16, -static_cast<int>(std::lround(sweep * 16)));
    }
    painter.setPen(ringPen(IslandTheme::systemGreen(), kRingLine, Qt::RoundCap));
    painter.drawArc(ring, 90 * 16, -static_cast<int>(std::lround(sweep * 16)));
}

// --- SpinningDeviceSymbol ---

SpinningDeviceSymbol::SpinningDeviceSymbol(Scheduler& scheduler, QString symbol, bool active, QWidget* parent)
    : QWidget(parent)
    , symbol_(std::move(symbol))
    , rotation_(active ? startRotation : 0)
    , ticker_(scheduler, [this](double seconds) {
        rotation_.step(seconds);
        update();
        return rotation_.isMoving();
    })
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (active) {
        rotation_.animateTo(0, turnIn);
        ticker_.start();
    }
}

void SpinningDeviceSymbol::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(turnAboutVerticalAxis(rect(), rotation_.value(), kDeviceSymbolPerspective));
    SymbolIcon::paint(painter, symbol_, rect(), kDeviceSymbolSize, IslandTheme::primary(), QFont::Medium);
}

// --- DeviceArtEntrance ---

DeviceArtEntrance::DeviceArtEntrance(Scheduler& scheduler, bool active, std::function<void()> changed)
    : active_(active)
    , ticker_(scheduler, [this, changed = std::move(changed)](double seconds) {
        appeared_.step(seconds);
        changed();
        return appeared_.isMoving();
    })
{
    appeared_.animateTo(1, appear);
    ticker_.start();
}

double DeviceArtEntrance::opacity() const
{
    return std::clamp(appeared_.value(), 0.0, 1.0) * (active_ ? 1.0 : inactiveOpacity);
}

double DeviceArtEntrance::scale() const { return kStartScale + (1 - kStartScale) * appeared_.value(); }

// --- BudsPairArt ---

BudsPairArt::BudsPairArt(Scheduler& scheduler, bool active, double budHeight, QWidget* parent)
    : QWidget(parent)
    , budHeight_(budHeight)
    , left_(
          firstArt({QStringLiteral("B788_Left"), QStringLiteral("B788_airpod_left")}, static_cast<int>(budHeight * 4)))
    , right_(firstArt({QStringLiteral("B788_Right"), QStringLiteral("B788_airpod_right")},
                      static_cast<int>(budHeight * 4)))
    , entrance_(scheduler, active, [this] { update(); })
    , rocking_(scheduler, [this](double seconds) {
        rockTime_ += seconds;
        update();
        return true;
    })
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

double BudsPairArt::rockAngle(double seconds)
{
    static const QEasingCurve easeInOut(QEasingCurve::InOutSine);
    const double cycle = std::fmod(std::max(0.0, seconds), 2 * kRockSeconds);
    const double outward = cycle <= kRockSeconds ? cycle / kRockSeconds : 2 - cycle / kRockSeconds;
    return -kRockDegrees + 2 * kRockDegrees * easeInOut.valueForProgress(outward);
}

QSize BudsPairArt::sizeHint() const
{
    const double width =
        widthAt(left_, budHeight_) + widthAt(right_, budHeight_) + (!left_.isNull() && !right_.isNull() ? kBudsGap : 0);
    // Room for the shadow below and the near side growing as the pair turns.
    return {static_cast<int>(std::ceil(width * 1.15)), static_cast<int>(std::ceil(budHeight_ + 4))};
}

void BudsPairArt::showEvent(QShowEvent*) { rocking_.start(); }
void BudsPairArt::hideEvent(QHideEvent*) { rocking_.stop(); }

void BudsPairArt::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(entrance_.opacity());
    const QRectF area = rect();
    const double scale = entrance_.scale();
    QTransform transform = QTransform::fromTranslate(-area.center().x(), -area.center().y()) *
                           QTransform::fromScale(scale, scale) *
                           QTransform::fromTranslate(area.center().x(), area.center().y());
    transform = turnAboutVerticalAxis(area, angle(), kBudsPerspective) * transform;
    painter.setTransform(transform);

    const double leftWidth = widthAt(left_, budHeight_);
    const double rightWidth = widthAt(right_, budHeight_);
    const double total = leftWidth + rightWidth + (!left_.isNull() && !right_.isNull() ? kBudsGap : 0);
    const double x = area.center().x() - total / 2;
    const double top = area.center().y() - budHeight_ / 2 - 1;
    const auto drawBud = [&](const QImage& image, const QRectF& frame) {
        if (image.isNull()) return;
        // A soft shadow one point below, then the bud.
        QImage shadow(image.size(), QImage::Format_ARGB32_Premultiplied);
        shadow.fill(Qt::transparent);
        QPainter tint(&shadow);
        tint.drawImage(0, 0, image);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(shadow.rect(), IslandTheme::black(0.4));
        tint.end();
        painter.drawImage(frame.translated(0, 1), shadow);
        painter.drawImage(frame, image);
    };
    drawBud(left_, QRectF(x, top, leftWidth, budHeight_));
    drawBud(right_, QRectF(x + total - rightWidth, top + 1, rightWidth, budHeight_));
}

// --- DeviceSpinVideo ---

DeviceSpinVideo::DeviceSpinVideo(Scheduler& scheduler, const QString& file, bool active, QWidget* parent)
    : QWidget(parent)
    , video_(new BudsSpinVideo(file, this))
    , entrance_(scheduler, active, [this] { showLook(); })
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    video_->setAttribute(Qt::WA_TransparentForMouseEvents);
    video_->setGeometry(rect());
    video_->setGraphicsEffect(new QGraphicsOpacityEffect);
    showLook();
}

void DeviceSpinVideo::showLook()
{
    // The clip grows about its centre and fades in.
    const QSize full = sizeHint();
    const double scale = entrance_.scale();
    const QSizeF size(full.width() * scale, full.height() * scale);
    video_->setGeometry(
        QRectF(QPointF((full.width() - size.width()) / 2, (full.height() - size.height()) / 2), size).toRect());
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(video_->graphicsEffect()))
        effect->setOpacity(entrance_.opacity());
}
