#include "notifications/NotificationBannerObserver.h"

NotificationBannerObserver::NotificationBannerObserver(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
{
}

void NotificationBannerObserver::start() { running_ = true; }

void NotificationBannerObserver::stop() { running_ = false; }

void NotificationBannerObserver::setFocusSuppressionEnabled(bool enabled) { focusSuppression_ = enabled; }
