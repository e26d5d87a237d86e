#pragma once

#include "foundation/SpringAnimator.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class AppSettings;
class FocusTimerService;
class FrameTicker;
class Scheduler;

// The soft fill a home-board control shows while the pointer is over it: it fades in and out
// on the hover spring, ticking frames only while it moves.
class HoverFill {
public:
    HoverFill(QWidget& owner, Scheduler& scheduler, const AppSettings& settings);
    ~HoverFill();

    void setHovering(bool hovering);
    bool isHovering() const { return hovering_; }
    // 0 away, 1 hovered; the fill's opacity is this times the control's own.
    double level() const { return level_.value(); }

private:
    QWidget& owner_;
    const AppSettings& settings_;
    bool hovering_ = false;
    SpringAnimator level_;
    std::unique_ptr<FrameTicker> frames_;
};

// The board's capsule button: a symbol and an optional short label in one tint. A press ticks
// and then acts.
class HomeIconButton : public QWidget {
    Q_OBJECT
public:
    HomeIconButton(QString symbol, QString help, QColor tint, std::function<void()> action, Scheduler& scheduler,
                   const AppSettings& settings, QWidget* parent = nullptr);
    ~HomeIconButton() override;

    void setLabel(const QString& label);
    void setTint(const QColor& tint);
    const QString& symbol() const { return symbol_; }
    const QString& label() const { return label_; }
    QColor tint() const { return tint_; }
    bool isHovering() const { return hover_.isHovering(); }
    // Ticks and acts, as a click does.
    void press();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void updateDescription();

    QString symbol_;
    QString label_;
    QString help_;
    QColor tint_;
    std::function<void()> action_;
    HoverFill hover_;
};

// The focus timer's button: the time left in the timer's orange while it runs, else "Focus".
class FocusQuickButton final : public HomeIconButton {
    Q_OBJECT
public:
    FocusQuickButton(FocusTimerService& timer, std::function<void()> action, Scheduler& scheduler,
                     const AppSettings& settings, QWidget* parent = nullptr);

private:
    void refresh();

    FocusTimerService& timer_;
};
