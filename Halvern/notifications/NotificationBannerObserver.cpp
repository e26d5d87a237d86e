#include "notifications/NotificationBannerObserver.h"

#include "notifications/NotificationSource.h"
#include "platform/NotificationMonitor.h"

NotificationBannerObserver::NotificationBannerObserver(NotificationMonitor* monitor, QObject* parent)
    : QObject(parent)
    , monitor_(monitor)
{
    if (!monitor_) return;
    connect(monitor_, &NotificationMonitor::posted, this, &NotificationBannerObserver::take);
    connect(monitor_, &NotificationMonitor::answered, this, &NotificationBannerObserver::learnID);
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
        notification.desktopEntry.isEmpty() ? NotificationSource::bundleIDOf(name) : notification.desktopEntry;
    return CapturedBanner{bundleID, name, title, notification.body, notification.image};
}

namespace {

// Keeps `value` under `key`, the newest `limit` entries.
template <typename Key>
void remember(QList<std::pair<Key, QString>>& entries, const Key& key, const QString& value, int limit)
{
    entries.removeIf([&](const auto& entry) { return entry.first == key; });
    entries.append({key, value});
    if (entries.size() > limit) entries.removeFirst();
}

template <typename Key>
std::optional<QString> find(const QList<std::pair<Key, QString>>& entries, const Key& key)
{
    for (const auto& entry : entries) {
        if (entry.first == key) return entry.second;
    }
    return std::nullopt;
}

}  // namespace

void NotificationBannerObserver::take(const PostedNotification& notification)
{
    if (!running_) return;
    // Each Notify call is a message of its own, however like an earlier one it reads; a call
    // that replaces a notification updates a message that was reported already, and one that
    // replaces a notification never reported is no message.
    std::optional<CapturedBanner> captured = banner(notification);
    if (!captured) return;
    if (notification.replacesID != 0) {
        const std::optional<QString> key = find(keyOfID_, notification.replacesID);
        if (!key) return;
        captured->key = *key;
        captured->replaces = true;
    } else {
        captured->key = notification.call;
    }
    if (!notification.call.isEmpty()) remember(keyOfCall_, notification.call, captured->key, rememberedPosts);
    if (onNotification) onNotification(*captured);
}

void NotificationBannerObserver::learnID(const QString& call, quint32 id)
{
    const std::optional<QString> key = find(keyOfCall_, call);
    if (!key) return;
    keyOfCall_.removeIf([&](const auto& entry) { return entry.first == call; });
    remember(keyOfID_, id, *key, rememberedPosts);
}
