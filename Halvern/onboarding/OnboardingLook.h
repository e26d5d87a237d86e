#pragma once

#include "foundation/SpringAnimator.h"
#include "shell/kit/FrameTicker.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;
class AppSettings;
class Scheduler;

// The clock and pace of the welcome window's animations. A change of step moves on the settling
// spring; the top bar, the buttons' enabled look and the tiles' accessories on the revealing one.
// Both stretch with the animation-speed setting.
struct OnboardingMotion {
    Scheduler& scheduler;
    const AppSettings& settings;

    Spring step() const;
    Spring bar() const;
};

// The welcome window's shared look: type, text drawing, the app's icon and the wide capsule
// button every screen uses for its main actions.
namespace OnboardingLook {

// Inter at a size in points (logical pixels) and a weight.
QFont font(double size, QFont::Weight weight = QFont::Normal);
// Draws `text` in `frame` with the alignment and wrapping of `flags`.
void text(QPainter& painter, const QRectF& frame, const QString& text, const QFont& font, const QColor& color,
          int flags = Qt::AlignCenter | Qt::TextWordWrap);
// The height `text` takes wrapped to `width`.
double textHeight(const QString& text, const QFont& font, double width);
// A symbol at a size in points, centred in `frame`.
void symbol(QPainter& painter, const QString& name, const QRectF& frame, double size, const QColor& color,
            QFont::Weight weight = QFont::Normal);
// The app's icon: the island on a dark rounded square, `size` points square.
void appIcon(QPainter& painter, const QRectF& frame);
// The green of confirmations.
QColor green();

}  // namespace OnboardingLook

// A full-width capsule button: filled with the accent when prominent, a quiet glass otherwise;
// half transparent and inert while disabled. It turns inert at once, but its look eases between
// half and full opacity on the revealing spring while it is on screen.
class OnboardingWideButton final : public QAbstractButton {
    Q_OBJECT
public:
    OnboardingWideButton(const QString& title, bool prominent, OnboardingMotion motion, QWidget* parent = nullptr);

    static constexpr int kHeight = 36;
    static constexpr double kDisabledOpacity = 0.5;
    // The opacity it is drawn at now, and whether it is still easing towards its state.
    double lookOpacity() const;
    bool isEasing() const { return ticker_.isTicking(); }
    bool isProminent() const { return prominent_; }
    void setProminent(bool prominent);
    // The small size: a bordered "Grant" in a row.
    void setSmall(bool small);

    QSize sizeHint() const override { return {200, kHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Its own state: a screen disabled around it while it slides away does not dim it.
    bool ownEnabled() const;

    OnboardingMotion motion_;
    bool prominent_;
    bool small_ = false;
    SpringAnimator look_;
    FrameTicker ticker_;
};

// A borderless text or symbol button ("Skip", "Skip for now", the back chevron).
class OnboardingLinkButton final : public QAbstractButton {
    Q_OBJECT
public:
    // A symbol button when `symbol` is set, else a text button.
    OnboardingLinkButton(const QString& text, const QFont& font, const QColor& color, const QString& symbol = {},
                         QWidget* parent = nullptr);

    // How much of it shows while it fades in or out, 0 to 1.
    void setFade(double fade);
    double fade() const { return fade_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font_;
    QColor color_;
    QString symbol_;
    double fade_ = 1;
};
