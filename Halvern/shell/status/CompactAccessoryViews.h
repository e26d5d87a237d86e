#pragma once

#include "shell/island/CompactAccessoryView.h"
#include "shell/status/StatusRules.h"

class FocusTimerService;

// The small accessories of the compact island: the focus timer, the camera and microphone in
// use, the Caps Lock and Focus flashes, downloads, the lock screen and an offered update.

// The running focus timer: its symbol, and the time left in orange.
class CompactTimerIslandView final : public CompactAccessoryView {
    Q_OBJECT
public:
    CompactTimerIslandView(AppModel& model, FocusTimerService& service, double notchGapWidth,
                           QWidget* parent = nullptr);
};

// The camera and microphone in use, followed as the monitor reports them.
class CompactPrivacyIslandView final : public CompactAccessoryView {
    Q_OBJECT
public:
    CompactPrivacyIslandView(AppModel& model, double notchGapWidth, QWidget* parent = nullptr);

private:
    void refresh();

    IslandLabel* camera_;
    IslandLabel* microphone_;
    IslandLabel* label_;
};

// A Caps Lock or Focus flash: the flash's symbol and "On" or "Off".
class CompactToggleFlashView : public CompactAccessoryView {
    Q_OBJECT
protected:
    CompactToggleFlashView(AppModel& model, ToggleFlash flash, double notchGapWidth, QWidget* parent);

private:
    void refresh();

    ToggleFlash flash_;
    IslandLabel* symbol_;
    IslandLabel* label_;
};

class CompactCapsLockIslandView final : public CompactToggleFlashView {
    Q_OBJECT
public:
    CompactCapsLockIslandView(AppModel& model, double notchGapWidth, QWidget* parent = nullptr)
        : CompactToggleFlashView(model, ToggleFlash::capsLock, notchGapWidth, parent)
    {
    }
};

class CompactDNDIslandView final : public CompactToggleFlashView {
    Q_OBJECT
public:
    CompactDNDIslandView(AppModel& model, double notchGapWidth, QWidget* parent = nullptr)
        : CompactToggleFlashView(model, ToggleFlash::dnd, notchGapWidth, parent)
    {
    }
};

// Downloads in flight: how many left of the notch, the bytes received right of it.
class CompactDownloadIslandView final : public CompactAccessoryView {
    Q_OBJECT
public:
    CompactDownloadIslandView(AppModel& model, double notchGapWidth, QWidget* parent = nullptr);

private:
    void refresh();

    IslandLabel* count_ = nullptr;
    IslandLabel* bytes_ = nullptr;  // rolls to each new count on the download spring
};

// The lock screen: a lock, and the weather when the setting asks for it and there is a reading.
class CompactLockedIslandView final : public CompactAccessoryView {
    Q_OBJECT
public:
    CompactLockedIslandView(AppModel& model, double notchGapWidth, QWidget* parent = nullptr);

private:
    void refresh();

    IslandLabel* weatherSymbol_;
    IslandLabel* temperature_;
};

// A newer version is on offer: "Update" left of the notch; its version and an orange dot right
// of it. Shows the version the model flashes, following it while it is up.
class CompactUpdateIslandView final : public CompactAccessoryView {
    Q_OBJECT
public:
    CompactUpdateIslandView(AppModel& model, double notchGapWidth, QWidget* parent = nullptr);

    IslandLabel* version() const { return version_; }

private:
    void refresh();

    IslandLabel* version_ = nullptr;
};
