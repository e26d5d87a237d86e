#pragma once

#include "core/TransientActivity.h"
#include "sensing/DeviceBatteryDetails.h"
#include "shell/peek/HudVisuals.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class AppModel;
class CompactFlanks;

// The peek of volume, brightness, battery, a device, AirDrop, focus and media: a little
// content on each side of the notch, laid out by the flanks under the activity's `hud` key,
// and for a device that reported its levels a strip of them under the flanks.
class SystemHUDPeekView final : public QWidget {
    Q_OBJECT
public:
    SystemHUDPeekView(AppModel& model, const TransientActivity& activity, QWidget* parent = nullptr);

    // A new transient of the same activity: the flanks follow it in place, so a level bar
    // keeps gliding from level to level.
    void setActivity(const TransientActivity& activity);

    CompactFlanks* flanks() const { return flanks_; }
    BatteryComponentsStrip* strip() const { return strip_; }
    const TransientActivity& activity() const { return activity_; }

    // The device clip for the peek, by product identifier first, then by the device's name.
    static std::optional<QString> connectVideoFile(const TransientActivity& activity,
                                                   const std::optional<DeviceBatteryDetails>& battery);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeLeft();
    QWidget* makeRight();
    void followBattery();
    void place();

    AppModel& model_;
    TransientActivity activity_;
    std::optional<DeviceBatteryDetails> battery_;
    CompactFlanks* flanks_ = nullptr;
    QPointer<BatteryComponentsStrip> strip_;
};
