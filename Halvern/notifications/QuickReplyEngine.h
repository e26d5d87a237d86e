#pragma once

#include "calendar/AccessibleElement.h"
#include "notifications/IslandNotification.h"

#include <QString>

#include <functional>

// Delivers a reply from the island's reply bar: through the notification's banner when the
// banners can be driven (the one banner window whose title is the sender, its Reply action, the
// reply field that opens, confirmed), else by opening the messaging app, where the user
// finishes the reply. This desktop offers no tree of its banners, so every reply opens the app;
// the banner rules run on trees built by tests and by any backend that can read one.
class QuickReplyEngine final {
public:
    // The notification banners as an accessibility tree.
    struct Banners {
        // The banner server's application element while it runs and may be driven; none
        // otherwise. Not given: banners cannot be reached.
        std::function<AccessibleElement::Ptr()> server;
        // Run after Reply was pressed: the reply field needs a moment to appear.
        std::function<void()> awaitReplyField;
    };
    // What became of starting a notification's app.
    enum class AppLaunch { started, notInstalled, failed };
    // Starts the app of a notification.
    using Launcher = std::function<AppLaunch(const QString& bundleID, const QString& appName)>;

    QuickReplyEngine();
    explicit QuickReplyEngine(Banners banners, Launcher launcher = launchInstalledApp);

    // Whether `text` was typed into the banner of `notification` and confirmed. Only a banner
    // window showing the sender as a whole text (ignoring case) qualifies, and only when exactly
    // one does: a reply never goes to a conversation that merely contains the name.
    bool replyViaBanner(const QString& text, const IslandNotification& notification);

    // Starts the notification's app.
    AppLaunch openApp(const IslandNotification& notification);

    // Starts the installed app with this bundle identifier or desktop id (through the identity
    // table), else the one named `appName`: notInstalled when no entry is found, failed when
    // the entry's command did not start.
    static AppLaunch launchInstalledApp(const QString& bundleID, const QString& appName);

private:
    Banners banners_;
    Launcher launcher_;
};
