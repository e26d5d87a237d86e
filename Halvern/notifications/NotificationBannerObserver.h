#pragma once

#include "notifications/CapturedBanner.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class NotificationMonitor;
struct PostedNotification;

// The notification backend that needs no access to the notification database: it hears the
// notifications that programs post to the desktop's notification server and reports each post;
// a post that replaces a notification it reported (by the id the server gave that one) is
// reported as an update of it, one that replaces another is not reported. It does no work of its
// own while nothing is posted: no timer, no scan. Reading banners off the screen and closing the desktop's Focus
// banners have no counterpart here (their rules are in notifications/unported/BannerTree.h); the Focus sweep is only
// recorded.
class NotificationBannerObserver final : public QObject {
    Q_OBJECT

public:
    // `monitor` outlives the observer; none: nothing is ever heard.
    explicit NotificationBannerObserver(NotificationMonitor* monitor = nullptr, QObject* parent = nullptr);

    // Receives each newly seen notification.
    std::function<void(const CapturedBanner&)> onNotification;

    // Begins listening; while running, a monitor that failed (the bus refused it or dropped it)
    // is tried again, so it stays unavailable until the owner's next choice of backend.
    void start();
    // Stops listening.
    void stop();
    bool isRunning() const { return running_; }
    // Whether posts are heard now.
    bool isListening() const;

    void setFocusSuppressionEnabled(bool enabled);
    bool isFocusSuppressionEnabled() const { return focusSuppression_; }

    // The notification a program posted, as a captured banner: its desktop entry as the bundle
    // identifier, its app name (else "Notification"), its summary as the title (else the app
    // name) and its body; none without a body.
    static std::optional<CapturedBanner> banner(const PostedNotification& notification);

    // How many reported notifications are known by their server ids, the newest.
    static constexpr int rememberedPosts = 64;

private:
    void take(const PostedNotification& notification);
    void learnID(const QString& call, quint32 id);

    NotificationMonitor* monitor_ = nullptr;
    bool running_ = false;
    bool focusSuppression_ = false;
    // The key of each reported notification, by the call that posted it until the server's
    // answer names its id, then by that id; the newest of each.
    QList<std::pair<QString, QString>> keyOfCall_;
    QList<std::pair<quint32, QString>> keyOfID_;
};
