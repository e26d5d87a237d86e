#include "notifications/NotificationBannerObserver.h"

#include "notifications/BannerTree.h"
#include "platform/NotificationMonitor.h"

NotificationBannerObserver::NotificationBannerObserver(NotificationMonitor* monitor, QObject* parent)
    : QObject(parent)
    , monitor_(monitor)
{
    if (monitor_) connect(monitor_, &NotificationMonitor::posted, this, &NotificationBannerObserver::take);
}

void NotificationBannerObserver::start()
{
    running_ = true;
    // A monitor already opening or listening is left alone; a stopped or failed one (re)opens.
    if (monitor_) monitor_->start();
}

void NotificationBannerObserver::stop()
{
    running_ = false;
    if (monitor_) monitor_->stop();
}

bool NotificationBannerObserver::isListening() const
{
    return running_ && monitor_ && monitor_->state() == NotificationMonitor::State::listening;
}

void NotificationBannerObserver::setFocusSuppressionEnabled(bool enabled) { focusSuppression_ = enabled; }

std::optional<CapturedBanner> NotificationBannerObserver::banner(const PostedNotification& notification)
{
    if (notification.body.trimmed().isEmpty()) return std::nullopt;
    const QString name =
        notification.appName.trimmed().isEmpty() ? QStringLiteral("Notification") : notification.appName;
    const QString title = notification.summary.trimmed().isEmpty() ? name : notification.summary;
    // Without a desktop entry the app is known by its name, as a banner on screen names it: a
    // reply can then open an installed client of that service.
    const QString bundleID =
        notification.desktopEntry.isEmpty() ? BannerTree::bundleID(name) : notification.desktopEntry;
    return CapturedBanner{bundleID, name, title, notification.body, notification.image};
}

void NotificationBannerObserver::take(const PostedNotification& notification)
{
    if (!running_) return;
    // Each Notify call is a message of its own, however like an earlier one it reads; a call
    // that replaces a notification updates a message that was reported already.
    if (notification.replacesID != 0) return;
    const std::optional<CapturedBanner> captured = banner(notification);
    if (captured && onNotification) onNotification(*captured);
}
