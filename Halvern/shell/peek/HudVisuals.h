#pragma once

#include "core/TransientActivity.h"
#include "foundation/Scheduler.h"
#include "foundation/SpringAnimator.h"
#include "sensing/DeviceBatteryDetails.h"
#include "shell/kit/FrameTicker.h"
#include "shell/peek/HudRules.h"

#include <QImage>
#include <QTransform>
#include <QWidget>

class AppSettings;

// The small pieces beside the notch of a device, AirDrop and battery peek. Each animated one
// runs its entrance once, when it is made, and ticks only while it moves (the earbuds' rocking
// and the AirDrop spinner move for as long as they are shown).

// A turn of `degrees` about the vertical axis through the centre of `frame`, seen in
// perspective: `perspective` is the depth effect, 0 flat, 1 as strong as the frame is wide.
QTransform turnAboutVerticalAxis(const QRectF& frame, double degrees, double perspective);

// The AirDrop transfer's status: a spinner while it sends, a check mark when it is done, a
// red mark when it failed.
class AirDropCompactStatus final : public QWidget {
    Q_OBJECT
public:
    AirDropCompactStatus(Scheduler& scheduler, const TransientActivity& activity, QWidget* parent = nullptr);
    void setActivity(const TransientActivity& activity);
    HudRules::AirDropMark mark() const { return mark_; }
    bool isSpinning() const { return spinner_.isTicking(); }
    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void follow();

    HudRules::AirDropMark mark_;
    double turn_ = 0;  // the spinner's angle in turns
    FrameTicker spinner_;
};

// The levels of a connected device's parts in a row under the flanks: earbuds and case, or its
// one battery; as percentages or as small bars, as the settings say.
class BatteryComponentsStrip final : public QWidget {
    Q_OBJECT
public:
    BatteryComponentsStrip(const DeviceBatteryDetails& battery, AppSettings& settings, QWidget* parent = nullptr);
    void setBattery(const DeviceBatteryDetails& battery);

    // Where each entry's art and level go, centred in `area`.
    struct EntryFrames {
        QRectF art;
        QRectF level;
    };
    QList<EntryFrames> entryFrames(const QRectF& area) const;
    const QList<HudRules::StripEntry>& entries() const { return entries_; }
    // The drawing that stands for an entry, the first of its names that exists.
    static QImage art(const HudRules::StripEntry& entry);

    static constexpr double entrySpacing = 22;
    static constexpr double artGap = 5;
    static constexpr double artHeight = 15;
    static constexpr double bottomPadding = 6;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double levelWidth(int level) const;
    double artWidth(int index) const;

    AppSettings& settings_;
    QList<HudRules::StripEntry> entries_;
    QList<QImage> art_;
};

// A ring that fills to a device's battery level shortly after the device connects.
class ConnectRing final : public QWidget {
    Q_OBJECT
public:
    ConnectRing(Scheduler& scheduler, double target, QWidget* parent = nullptr);
    // The device's levels usually arrive after it connected: the ring glides on to them.
    void setTarget(double target);
    double progress() const { return progress_.value(); }
    static constexpr double ringSide = 14;
    static constexpr double delay = 0.2;
    static constexpr Spring fill{0.9, 0.82};
    // The ring and its glow.
    QSize sizeHint() const override { return {20, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fillToTarget();

    double target_;
    SpringAnimator progress_;
    FrameTicker ticker_;
    TaskHandle start_;
};

// A device's symbol that turns in from the side when the device connects; a device that
// left stands still.
class SpinningDeviceSymbol final : public QWidget {
    Q_OBJECT
public:
    SpinningDeviceSymbol(Scheduler& scheduler, QString symbol, bool active, QWidget* parent = nullptr);
    double rotation() const { return rotation_.value(); }
    static constexpr double startRotation = -70;
    static constexpr Spring turnIn{1.2, 0.82};
    QSize sizeHint() const override { return {20, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    SpringAnimator rotation_;
    FrameTicker ticker_;
};

// How a piece of device art fades and grows in: from nothing at 0.86 of its size to full size,
// fully there when the device is connected and faint when it left.
class DeviceArtEntrance {
public:
    DeviceArtEntrance(Scheduler& scheduler, bool active, std::function<void()> changed);
    double opacity() const;
    double scale() const;
    bool isMoving() const { return appeared_.isMoving(); }
    static constexpr Spring appear{0.5, 0.8};
    static constexpr double inactiveOpacity = 0.4;

private:
    bool active_;
    SpringAnimator appeared_;
    FrameTicker ticker_;
};

// The two earbuds side by side, rocking slowly back and forth in perspective.
class BudsPairArt final : public QWidget {
    Q_OBJECT
public:
    BudsPairArt(Scheduler& scheduler, bool active, double budHeight, QWidget* parent = nullptr);
    const DeviceArtEntrance& entrance() const { return entrance_; }
    // The pair's turn `seconds` into its rocking: from −24° to +24° and back, 2 s each way.
    static double rockAngle(double seconds);
    double angle() const { return rockAngle(rockTime_); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double budHeight_;
    QImage left_;
    QImage right_;
    DeviceArtEntrance entrance_;
    double rockTime_ = 0;
    FrameTicker rocking_;
};

// A device's clip, 29 × 29, fading and growing in like the other art.
class DeviceSpinVideo final : public QWidget {
    Q_OBJECT
public:
    DeviceSpinVideo(Scheduler& scheduler, const QString& file, bool active, QWidget* parent = nullptr);
    const DeviceArtEntrance& entrance() const { return entrance_; }
    QSize sizeHint() const override { return {29, 29}; }

private:
    void showLook();

    QWidget* video_;
    DeviceArtEntrance entrance_;
};
