#include "shell/island/OnboardingGlow.h"

#include "core/AppModel.h"
#include "foundation/AppSettings.h"
#include "shell/kit/Easing.h"
#include "shell/island/IslandPanel.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/SoftBlur.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace OnboardingGlow {

namespace {

constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ULL;
constexpr std::uint64_t kPeriod = 0x7EB08EDA39C9CB72ULL;
constexpr std::uint64_t kOffset = 0x3E08D64756AEB12BULL;
constexpr std::uint64_t kWobble = 0xBCB9652190787C9DULL;
constexpr std::uint64_t kTravel = 0xFD611DB4739396E4ULL;
constexpr std::uint64_t kColumn = 0xBF58476D1CE4E5B9ULL;
constexpr std::uint64_t kSize = 0x7C11AC8EAD5D6256ULL;
constexpr std::uint64_t kTint = 0x3B69F3FBCA42480FULL;

double toLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double toGamma(double c)
{
    c = std::clamp(c, 0.0, 1.0);
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

struct Lab {
    double L, a, b;
};

Lab toOKLab(const QColor& colour)
{
    const double r = toLinear(colour.redF()), g = toLinear(colour.greenF()), b = toLinear(colour.blueF());
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

QColor fromOKLab(const Lab& lab, double alpha)
{
    const double l = std::pow(lab.L + 0.3963377774 * lab.a + 0.2158037573 * lab.b, 3);
    const double m = std::pow(lab.L - 0.1055613458 * lab.a - 0.0638541728 * lab.b, 3);
    const double s = std::pow(lab.L - 0.0894841775 * lab.a - 1.2914855480 * lab.b, 3);
    return QColor::fromRgbF(float(toGamma(4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s)),
                            float(toGamma(-1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s)),
                            float(toGamma(-0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s)), float(alpha));
}

}  // namespace

double fraction(std::uint64_t start, std::uint64_t ember)
{
    const std::uint64_t x = start + ember * kGolden;
    std::uint64_t z = x ^ (x >> 31);
    z *= 0x94D049BB133111EBULL;
    z ^= z >> 29;
    return double(z % 100000) / 100000.0;
}

QColor mixOKLab(const QColor& from, const QColor& to, double amount)
{
    const Lab a = toOKLab(from), b = toOKLab(to);
    const double t = std::clamp(amount, 0.0, 1.0);
    return fromOKLab({a.L + (b.L - a.L) * t, a.a + (b.a - a.a) * t, a.b + (b.b - a.b) * t},
                     from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

std::array<Ember, kEmberCount> embers(double seconds, double width, const QColor& brand)
{
    std::array<Ember, kEmberCount> result;
    constexpr double tau = 2 * std::numbers::pi;
    for (std::uint64_t i = 0; i < kEmberCount; ++i) {
        const double period = 4 + 3 * fraction(kPeriod, i);
        const double phase =
            std::fmod(std::fmod(seconds + fraction(kOffset, i) * period, period) + period, period) / period;
        const double wobble = std::sin(tau * fraction(kWobble, i) + tau * phase);
        const double travel = 90 + 40 * fraction(kTravel, i);
        const double x = width * (0.3 + 0.4 * fraction(kColumn, i)) + 8 * wobble;
        const double diameter = 1 + 1.2 * fraction(kSize, i);
        QColor colour = mixOKLab(brand, Qt::white, fraction(kTint, i));
        colour.setAlphaF(float(0.5 * std::sin(std::numbers::pi * phase)));
        result[i] = {QPointF(x, 4 + travel * phase), diameter, colour};
    }
    return result;
}

Geometry geometry(double islandWidth)
{
    const double width = std::min(islandWidth * 3, 720.0);
    return {width, islandWidth * 1.25, std::min(width, islandWidth * 1.7)};
}

double washOpacity(double flare) { return std::clamp(flare * 0.2, 0.0, 0.55); }
double lobeOpacity(double flare) { return std::clamp(flare * 0.32, 0.0, 0.55); }
double emberOpacity(double flare) { return std::clamp(flare, 0.0, 1.0); }

Flare::Flare(double level)
    : spring_(level)
    , from_(level)
    , to_(level)
{
}

void Flare::moveTo(double level, const Transition& transition)
{
    const double now = value();
    // An ease still running hands over where it has got to, so the glow never jumps back.
    if (kind_ == Transition::Kind::easeOut) spring_.jumpTo(now);
    kind_ = transition.kind;
    switch (transition.kind) {
    case Transition::Kind::jump: spring_.jumpTo(level); break;
    case Transition::Kind::easeOut:
        if (!(transition.duration > 0)) {
            kind_ = Transition::Kind::jump;
            spring_.jumpTo(level);
            break;
        }
        from_ = now;
        to_ = level;
        duration_ = transition.duration;
        elapsed_ = 0;
        break;
    case Transition::Kind::spring: spring_.animateTo(level, transition.spring); break;
    }
}

bool Flare::step(double seconds)
{
    if (kind_ == Transition::Kind::easeOut) {
        elapsed_ += std::max(seconds, 0.0);
        if (elapsed_ >= duration_) {
            kind_ = Transition::Kind::jump;
            spring_.jumpTo(to_);
        }
    } else {
        spring_.step(seconds);
    }
    return isMoving();
}

double Flare::value() const
{
    if (kind_ == Transition::Kind::easeOut) return from_ + (to_ - from_) * Easing::easeOut(elapsed_ / duration_);
    return spring_.value();
}

bool Flare::isMoving() const { return kind_ == Transition::Kind::easeOut || spring_.isMoving(); }

}  // namespace OnboardingGlow

Q_LOGGING_CATEGORY(lcOnboarding, "com.ardwent.halvern.onboarding")

OnboardingGlowView::OnboardingGlowView(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , flare_(model.onboardingGlowLevel())
    , ticker_(model.scheduler(), [this](double seconds) { return step(seconds); })
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&model_, &AppModel::onboardingGlowLevelChanged, this, [this](double level) {
        flare_.moveTo(level, model_.onboardingGlowTransition());
        update();
    });
}

bool OnboardingGlowView::compositorAvailable(const QWidget& widget)
{
    const auto* panel = qobject_cast<const IslandPanel*>(widget.window());
    const bool available = !panel || panel->hasCompositor();
    static bool said = false;
    if (!available && !said) {
        said = true;
        qCInfo(lcOnboarding) << "no compositor: the onboarding glow under the island stays off";
    }
    return available;
}

void OnboardingGlowView::place(const QRectF& island, bool floating)
{
    islandWidth_ = island.width();
    const OnboardingGlow::Geometry size = OnboardingGlow::geometry(islandWidth_);
    const double top = island.bottom() + (floating ? 8 : 0) - 6;
    setGeometry(QRectF(island.center().x() - size.width / 2, top, size.width, kHeight).toAlignedRect());
}

void OnboardingGlowView::fadeIn()
{
    // From nothing when it was hidden; from where it is when caught fading out.
    if (!isVisible()) presence_.jumpTo(0);
    presence_.animateTo(1, Springs::reveal(model_.settings().animationSpeed()));
    show();
}

void OnboardingGlowView::fadeOut()
{
    presence_.animateTo(0, Springs::reveal(model_.settings().animationSpeed()));
    if (!presence_.isMoving()) hide();
}

double OnboardingGlowView::presence() const { return std::clamp(presence_.value(), 0.0, 1.0); }

bool OnboardingGlowView::step(double seconds)
{
    seconds_ += seconds;
    const bool flaring = flare_.step(seconds);
    presence_.step(seconds);
    if (isFadingOut() && !presence_.isMoving()) hide();
    const QRegion embers = emberArea();
    if (flaring || presence_.isMoving() || seconds_ - breathAt_ >= kBreathFrame) {
        breathAt_ = seconds_;
        update();
    } else {
        update(embers + embersDrawn_);
    }
    embersDrawn_ = embers;
    return isVisible();
}

std::array<QRectF, OnboardingGlow::kEmberCount> OnboardingGlowView::emberRects() const
{
    const OnboardingGlow::Geometry size = OnboardingGlow::geometry(islandWidth_);
    const double fieldLeft = (width() - size.emberWidth) / 2;
    const double time = double(model_.scheduler().clock().wallNow().toMSecsSinceEpoch()) / 1000.0;
    std::array<QRectF, OnboardingGlow::kEmberCount> rects;
    const auto embers = OnboardingGlow::embers(time, size.emberWidth, IslandTheme::brand());
    for (std::size_t i = 0; i < embers.size(); ++i) {
        const OnboardingGlow::Ember& ember = embers[i];
        rects[i] = QRectF(fieldLeft + ember.centre.x() - ember.diameter / 2, ember.centre.y() - ember.diameter / 2,
                          ember.diameter, ember.diameter);
    }
    return rects;
}

QRegion OnboardingGlowView::emberArea() const
{
    QRegion area;
    // A pixel round each for the antialiased rim.
    for (const QRectF& rect : emberRects()) area += rect.toAlignedRect().adjusted(-1, -1, 1, 1);
    return area;
}

void OnboardingGlowView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    seconds_ = 0;
    breathAt_ = 0;
    ticker_.start();
}

void OnboardingGlowView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    ticker_.stop();
    // Hidden it keeps nothing but its state; the soft shapes are drawn again when it shows.
    wash_ = QImage();
    lobe_ = QImage();
}

const QImage& OnboardingGlowView::softEllipse(QImage& cache, QSizeF size, double blur)
{
    const int reach = softBlurReach(blur);
    const QSize pixels(int(std::ceil(size.width())) + 2 * reach, int(std::ceil(size.height())) + 2 * reach);
    if (cache.size() == pixels) return cache;
    QImage shape(pixels, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    QPainter painter(&shape);
    painter.setRenderHint(QPainter::Antialiasing);
    // A circle's gradient stretched to the ellipse: full brand at the centre, clear at its rim.
    painter.translate(reach + size.width() / 2, reach + size.height() / 2);
    painter.scale(size.width() / 2, size.height() / 2);
    QRadialGradient gradient(QPointF(0, 0), 1);
    gradient.setColorAt(0, IslandTheme::brand());
    QColor clear = IslandTheme::brand();
    clear.setAlpha(0);
    gradient.setColorAt(1, clear);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(QPointF(0, 0), 1, 1);
    painter.end();
    cache = softBlurred(shape, blur);
    return cache;
}

void OnboardingGlowView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    const double flare = flare_.value();
    const double presence = this->presence();
    const OnboardingGlow::Geometry size = OnboardingGlow::geometry(islandWidth_);
    // One breath every 8 s: in over 4 s, out over 4 s, eased. A frame that repaints the embers
    // alone draws the wash and the lobe as they were last drawn whole.
    const double breath = 0.5 - 0.5 * std::cos(std::numbers::pi * breathAt_ / kBreathSeconds);
    const double group = 0.8 + 0.2 * breath;

    const QImage& wash = softEllipse(wash_, QSizeF(size.width, kWashHeight), 26);
    const double washReach = (wash.width() - size.width) / 2;
    painter.setOpacity(OnboardingGlow::washOpacity(flare) * group * presence);
    painter.drawImage(QPointF(-washReach, -washReach), wash);

    const QImage& lobe = softEllipse(lobe_, QSizeF(size.lobeWidth, kLobeHeight), 20);
    const double lobeReach = (lobe.width() - size.lobeWidth) / 2;
    const double stretch = 1 + 0.04 * breath;
    painter.setOpacity(OnboardingGlow::lobeOpacity(flare) * group * presence);
    painter.save();
    painter.translate((width() - size.lobeWidth) / 2 - lobeReach, -lobeReach);
    painter.scale(1, stretch);
    painter.drawImage(QPointF(0, 0), lobe);
    painter.restore();

    // The embers, in the middle of the glow.
    painter.setOpacity(OnboardingGlow::emberOpacity(flare) * presence);
    const double time = double(model_.scheduler().clock().wallNow().toMSecsSinceEpoch()) / 1000.0;
    const auto embers = OnboardingGlow::embers(time, size.emberWidth, IslandTheme::brand());
    const auto rects = emberRects();
    painter.setPen(Qt::NoPen);
    for (std::size_t i = 0; i < embers.size(); ++i) {
        painter.setBrush(embers[i].colour);
        painter.drawEllipse(rects[i]);
    }
}
