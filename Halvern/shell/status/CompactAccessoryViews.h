#pragma once

#include "shell/island/CompactAccessoryView.h"
#include "shell/status/StatusRules.h"

class AppSettings;
class DownloadsMonitor;
class FlashBoard;
class FocusTimerService;
class PrivacyUseMonitor;
class Scheduler;
class WeatherService;

// The small accessories of the compact island: the focus timer, the camera and microphone in
// use, the Caps Lock and Focus flashes, downloads, the lock screen and an offered update.

// The running focus timer: its symbol, and the time left in orange.
class CompactTimerIslandView final : public CompactAccessoryView {
    Q_OBJECT
public:
    CompactTimerIslandView(FocusTimerService& service, const AppSettings& settings, Scheduler& scheduler,
                           FlankLedger& flanks, double notchGapWidth, QWidget* parent = nullptr);
};

// The camera and microphone in use, followed as the monitor reports them.
class CompactPrivacyIslandView final : public CompactAccessoryView {
    Q_OBJECT
public:
    CompactPrivacyIslandView(const PrivacyUseMonitor& privacy, FlankLedger& flanks, double notchGapWidth,
                             QWidget* parent = nullptr);

private:
    void refresh();

    const PrivacyUseMonitor& privacy_;
    IslandLabel* camera_;
    IslandLabel* microphone_;
    IslandLabel* label_;
};

// A Caps Lock or Focus flash: the flash's symbol and "On" or "Off".
class CompactToggleFlashView : public CompactAccessoryView {
    Q_OBJECT
protected:
    CompactToggleFlashView(const FlashBoard& flashes, ToggleFlash flash, FlankLedger& flanks, double notchGapWidth,
                           QWidget* parent);

private:
    void refresh();

    const FlashBoard& flashes_;
    ToggleFlash flash_;
    IslandLabel* symbol_;
    IslandLabel* label_;
};

class CompactCapsLockIslandView final : public CompactToggleFlashView {
    Q_OBJECT
public:
    CompactCapsLockIslandView(const FlashBoard& flashes, FlankLedger& flanks, double notchGapWidth,
                              QWidget* parent = nullptr)
        : CompactToggleFlashView(flashes, ToggleFlash::capsLock, flanks, notchGapWidth, parent)
    {
    }
};

class CompactDNDIslandView final : public CompactToggleFlashView {
    Q_OBJECT
public:
    CompactDNDIslandView(const FlashBoard& flashes, FlankLedger& flanks, double notchGapWidth,
                         QWidget* parent = nullptr)
        : CompactToggleFlashView(flashes, ToggleFlash::dnd, flanks, notchGapWidth, parent)
    {
    }
};

// Downloads in flight: how many left of the notch, the bytes received right of it.
class CompactDownloadIslandView final : public CompactAccessoryView {
    Q_OBJECT
public:
    CompactDownloadIslandView(const DownloadsMonitor& downloads, const AppSettings& settings, Scheduler& scheduler,
                              FlankLedger& flanks, double notchGapWidth, QWidget* parent = nullptr);

private:
    void refresh();

    const DownloadsMonitor& downloads_;
    const AppSettings& settings_;
    Scheduler& scheduler_;
    IslandLabel* count_ = nullptr;
    IslandLabel* bytes_ = nullptr;  // rolls to each new count on the download spring
};

// The lock screen: a lock, and the weather when the setting asks for it and there is a reading.
class CompactLockedIslandView final : public CompactAccessoryView {
    Q_OBJECT
public:
    CompactLockedIslandView(const WeatherService& weather, const AppSettings& settings, FlankLedger& flanks,
                            double notchGapWidth, QWidget* parent = nullptr);

private:
    void refresh();

    const WeatherService& weather_;
    const AppSettings& settings_;
    IslandLabel* weatherSymbol_;
    IslandLabel* temperature_;
};

// A newer version is on offer: "Update" left of the notch; its version and an orange dot right
// of it. Shows the version the flash board holds, following it while it is up.
class CompactUpdateIslandView final : public CompactAccessoryView {
    Q_OBJECT
public:
    CompactUpdateIslandView(const FlashBoard& flashes, FlankLedger& flanks, double notchGapWidth,
                            QWidget* parent = nullptr);

    IslandLabel* version() const { return version_; }

private:
    void refresh();

    const FlashBoard& flashes_;
    IslandLabel* version_ = nullptr;
};
