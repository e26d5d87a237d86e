#pragma once

#include "core/TransientActivity.h"
#include "sensing/DeviceBatteryDetails.h"
#include "shell/peek/HudRules.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class AppSettings;
class FlankLedger;
class FocusTimerService;
class NotificationInboxService;
class Scheduler;

// A peek's two sides, left of the notch and right of it, made by the feature they show.
struct PeekSides {
    QWidget* left = nullptr;
    QWidget* right = nullptr;
};

// What the peeks show besides the island's own state.
struct PeekServices {
    NotificationInboxService& inbox;  // the newest message
    FocusTimerService& focusTimer;    // the time left of the focus peek
    // The sides of the media peek, made anew for each track that comes.
    std::function<PeekSides()> mediaSides;
};

// What the peeks read of the island, each time they need it. The island tells the peek of a
// change through followTransient() and followBattery().
struct PeekIsland {
    std::function<std::optional<TransientActivity>()> transient;
    // The levels the connected device reported, if any.
    std::function<std::optional<DeviceBatteryDetails>()> deviceBattery;
    // The width the flanks keep free over the notch.
    std::function<double()> notchGapWidth;
    // How far the notch reaches into the island, for the greeting to write below it.
    std::function<double()> notchInset;
};

// The short display the island grows into when something happens. The activities shown
// beside the notch (volume, brightness, battery, devices, AirDrop, focus, media) use the
// system-HUD peek; a message shows the newest notification; the home activity greets; every
// other activity shows a card with its glyph, title and subtitle, and its level when it has
// one.
class PeekActivityView final : public QWidget {
    Q_OBJECT
public:
    PeekActivityView(PeekServices services, FlankLedger& flanks, AppSettings& settings, Scheduler& scheduler,
                     PeekIsland island, QWidget* parent = nullptr);

    // The island's transient changed, or the connected device's levels did.
    void followTransient();
    void followBattery();

    // What the peek shows: the island's transient, or, once the island has cleared it while it
    // shrinks back, the last one it had.
    const std::optional<TransientActivity>& shown() const { return shown_; }
    QWidget* body() const { return body_; }

    using Layout = HudRules::PeekLayout;
    Layout layout() const { return layout_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Layout currentLayout() const;
    void rebuild();

    PeekServices services_;
    FlankLedger& flanks_;
    AppSettings& settings_;
    Scheduler& scheduler_;
    PeekIsland island_;
    std::optional<TransientActivity> shown_;
    Layout layout_ = Layout::card;
    QWidget* body_ = nullptr;
};
