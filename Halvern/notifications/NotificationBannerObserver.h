#pragma once

#include "foundation/Scheduler.h"
#include "notifications/CapturedBanner.h"

#include <QObject>

#include <functional>

// The notification backend that reads banners off the screen. Reading banners, and closing
// Focus banners while the sweep is on, arrive with the desktop backend; for now the observer
// only records whether it scans and whether the sweep is on.
class NotificationBannerObserver final : public QObject {
    Q_OBJECT

public:
    explicit NotificationBannerObserver(Scheduler& scheduler, QObject* parent = nullptr);

    // Receives each newly seen banner.
    std::function<void(const CapturedBanner&)> onNotification;

    void start();
    void stop();
    bool isRunning() const { return running_; }

    void setFocusSuppressionEnabled(bool enabled);
    bool isFocusSuppressionEnabled() const { return focusSuppression_; }

private:
    Scheduler& scheduler_;  // the scan, trust and sweep timers run on it
    bool running_ = false;
    bool focusSuppression_ = false;
};
