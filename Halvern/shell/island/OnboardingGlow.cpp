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
    , flare_(model.greetings().glowLevel())
    , ticker_(model.scheduler(), [this](double seconds) { return step(seconds); })
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&model_.greetings(), &GreetingController::glowLevelChanged, this, [this](double level) {
        flare_.moveTo(level, model_.greetings().glowTransition());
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
