#include "onboarding/OnboardingLook.h"

#include "foundation/AppSettings.h"
#include "settings/SettingsStyle.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/SymbolIcon.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

Spring OnboardingMotion::step() const { return Springs::settle(settings.animationSpeed()); }
Spring OnboardingMotion::bar() const { return Springs::reveal(settings.animationSpeed()); }

namespace OnboardingLook {

QFont font(double size, QFont::Weight weight) { return SettingsStyle::font(size, weight); }

void text(QPainter& painter, const QRectF& frame, const QString& text, const QFont& font, const QColor& color,
          int flags)
{
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(frame, flags, text);
    painter.restore();
}

double textHeight(const QString& text, const QFont& font, double width)
{
    return QFontMetricsF(font)
        .boundingRect(QRectF(0, 0, width, 10000), Qt::TextWordWrap | Qt::AlignHCenter, text)
        .height();
}

void symbol(QPainter& painter, const QString& name, const QRectF& frame, double size, const QColor& color,
            QFont::Weight weight)
{
    SymbolIcon::paint(painter, name, frame, size, color, weight);
}

void appIcon(QPainter& painter, const QRectF& frame)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = frame.width();
    QLinearGradient face(frame.topLeft(), frame.bottomLeft());
    face.setColorAt(0, QColor(44, 40, 46));
    face.setColorAt(1, QColor(14, 13, 16));
    painter.setPen(QPen(IslandTheme::white(0.12), 1));
    painter.setBrush(face);
    painter.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), s * 0.225, s * 0.225);
    // The island: a black capsule with a warm edge, hanging from the top.
    const QRectF island(frame.x() + s * 0.22, frame.y() + s * 0.2, s * 0.56, s * 0.2);
    painter.setPen(QPen(IslandTheme::brand(), s * 0.02));
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(island, island.height() / 2, island.height() / 2);
    // A glow below it.
    QRadialGradient glow(QPointF(frame.center().x(), island.bottom() + s * 0.12), s * 0.42);
    QColor brand = IslandTheme::brand();
    brand.setAlphaF(0.55);
    glow.setColorAt(0, brand);
    glow.setColorAt(1, Qt::transparent);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(QRectF(frame.x() + s * 0.1, island.bottom(), s * 0.8, s * 0.5));
    painter.restore();
}

QColor green() { return IslandTheme::systemGreen(); }

}  // namespace OnboardingLook

OnboardingWideButton::OnboardingWideButton(const QString& title, bool prominent, OnboardingMotion motion,
                                           QWidget* parent)
    : QAbstractButton(parent)
    , motion_(motion)
    , prominent_(prominent)
    , look_(1)
    , ticker_(motion.scheduler, [this](double seconds) {
        look_.step(seconds);
        update();
        return look_.isMoving();
    })
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kHeight);
    setFocusPolicy(Qt::NoFocus);
}

void OnboardingWideButton::setProminent(bool prominent)
{
    prominent_ = prominent;
    update();
}

void OnboardingWideButton::setSmall(bool small)
{
    small_ = small;
    setFixedHeight(small ? 24 : kHeight);
    update();
}

bool OnboardingWideButton::ownEnabled() const { return parentWidget() ? isEnabledTo(parentWidget()) : isEnabled(); }

double OnboardingWideButton::lookOpacity() const { return std::clamp(look_.value(), kDisabledOpacity, 1.0); }

void OnboardingWideButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        const double target = ownEnabled() ? 1.0 : kDisabledOpacity;
        // Off screen there is nothing to ease: a button set up disabled starts out dimmed.
        if (isVisible()) {
            look_.animateTo(target, motion_.bar());
        } else {
            look_.jumpTo(target);
        }
        if (look_.isMoving()) {
            ticker_.start();
        } else {
            ticker_.stop();
        }
        update();
    }
    QAbstractButton::changeEvent(event);
}

void OnboardingWideButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(lookOpacity());
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = frame.height() / 2;
    QColor fill = prominent_ ? IslandTheme::accent() : IslandTheme::white(0.12);
    if (isDown()) fill = fill.darker(115);
    painter.setPen(prominent_ ? Qt::NoPen : QPen(IslandTheme::white(0.1), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(frame, radius, radius);
    OnboardingLook::text(painter, frame, text(), OnboardingLook::font(small_ ? 11.5 : 14, QFont::DemiBold), Qt::white,
                         Qt::AlignCenter);
}

OnboardingLinkButton::OnboardingLinkButton(const QString& text, const QFont& font, const QColor& color,
                                           const QString& symbol, QWidget* parent)
    : QAbstractButton(parent)
    , font_(font)
    , color_(color)
    , symbol_(symbol)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void OnboardingLinkButton::setFade(double fade)
{
    fade = std::clamp(fade, 0.0, 1.0);
    if (fade == fade_) return;
    fade_ = fade;
    update();
}

void OnboardingLinkButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(fade_);
    QColor color = color_;
    if (isDown()) color.setAlphaF(color.alphaF() * 0.7);
    if (!symbol_.isEmpty()) {
        OnboardingLook::symbol(painter, symbol_, rect(), font_.pixelSize() > 0 ? font_.pixelSize() : font_.pointSizeF(),
                               color, QFont::DemiBold);
        return;
    }
    OnboardingLook::text(painter, rect(), text(), font_, color, Qt::AlignCenter);
}
