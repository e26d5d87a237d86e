#pragma once

#include "notifications/IslandNotification.h"

#include <QString>

#include <functional>

// Delivers a reply from the island's reply bar: through the notification's banner when there is
// a way into the banners, else by opening the messaging app, where the user finishes the reply.
// This desktop offers no way into its banners, so every reply opens the app.
class QuickReplyEngine final {
public:
    // Types the reply into the notification's banner; whether it was typed and confirmed.
    using ViaBanner = std::function<bool(const QString& text, const IslandNotification& notification)>;
    // What became of starting a notification's app.
    enum class AppLaunch { started, notInstalled, failed };
    // Starts the app of a notification.
    using Launcher = std::function<AppLaunch(const QString& bundleID, const QString& appName)>;

    QuickReplyEngine();
    explicit QuickReplyEngine(ViaBanner viaBanner, Launcher launcher = launchInstalledApp);

    // Whether `text` was typed into the banner of `notification` and confirmed; false without a
    // way into the banners.
    bool replyViaBanner(const QString& text, const IslandNotification& notification);

    // Starts the notification's app.
    AppLaunch openApp(const IslandNotification& notification);

    // Starts the installed app with this bundle identifier or desktop id (through the identity
    // table), else the one named `appName`: notInstalled when no entry is found, failed when
    // the entry's command did not start.
    static AppLaunch launchInstalledApp(const QString& bundleID, const QString& appName);

private:
    ViaBanner viaBanner_;
    Launcher launcher_;
};
