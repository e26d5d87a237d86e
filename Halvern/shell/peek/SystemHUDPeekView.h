#pragma once

#include "core/TransientActivity.h"
#include "sensing/DeviceBatteryDetails.h"
#include "shell/peek/HudRules.h"
#include "shell/peek/HudVisuals.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppSettings;
class CompactFlanks;
class FlankLedger;
class FocusTimerService;
class Scheduler;
struct PeekSides;

// The peek of volume, brightness, battery, a device, AirDrop, focus and media: a little
// content on each side of the notch, laid out by the flanks under the activity's `hud` key,
// and for a device that reported its levels a strip of them under the flanks.
class SystemHUDPeekView final : public QWidget {
    Q_OBJECT
public:
    // `battery`: the levels the connected device reported, if any; `mediaSides` makes the media
    // peek's sides.
    SystemHUDPeekView(const std::function<PeekSides()>& mediaSides, FocusTimerService& focusTimer, FlankLedger& flanks,
                      AppSettings& settings, Scheduler& scheduler, double notchGapWidth,
                      std::optional<DeviceBatteryDetails> battery, const TransientActivity& activity,
                      QWidget* parent = nullptr);

    // A new transient of the same activity: the flanks follow it in place, so a level bar
    // keeps gliding from level to level.
    void setActivity(const TransientActivity& activity);
    // The connected device reported its levels anew (or none).
    void setBattery(std::optional<DeviceBatteryDetails> battery);

    CompactFlanks* flanks() const { return flanks_; }
    BatteryComponentsStrip* strip() const { return strip_; }
    const TransientActivity& activity() const { return activity_; }

    // The device clip for the peek, by product identifier first, then by the device's name; none
    // while the media module that plays clips cannot be loaded.
    static std::optional<QString> connectVideoFile(const TransientActivity& activity,
                                                   const std::optional<DeviceBatteryDetails>& battery);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // How a device is drawn: its clip, its earbuds or its symbol.
    struct DeviceLook {
        HudRules::DeviceArt art = HudRules::DeviceArt::symbol;
        std::optional<QString> video;
        bool operator==(const DeviceLook&) const = default;
    };
    DeviceLook deviceLook() const;
    QWidget* makeLeft();
    QWidget* makeRight();
    void followBattery();
    void place();

    FocusTimerService& focusTimer_;
    AppSettings& settings_;
    Scheduler& scheduler_;
    TransientActivity activity_;
    std::optional<DeviceBatteryDetails> battery_;
    DeviceLook shownLook_;  // for a device: how its side draws it now
    CompactFlanks* flanks_ = nullptr;
    QPointer<BatteryComponentsStrip> strip_;
};
