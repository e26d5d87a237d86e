#include "notifications/QuickReplyEngine.h"

#include "platform/DesktopEntries.h"

QuickReplyEngine::QuickReplyEngine()
    : QuickReplyEngine(ViaBanner{})
{
}

QuickReplyEngine::QuickReplyEngine(ViaBanner viaBanner, Launcher launcher)
    : viaBanner_(std::move(viaBanner))
    , launcher_(std::move(launcher))
{
}

bool QuickReplyEngine::replyViaBanner(const QString& text, const IslandNotification& notification)
{
    return viaBanner_ && viaBanner_(text, notification);
}

QuickReplyEngine::AppLaunch QuickReplyEngine::openApp(const IslandNotification& notification)
{
    return launcher_ ? launcher_(notification.bundleID, notification.appName) : AppLaunch::notInstalled;
}

QuickReplyEngine::AppLaunch QuickReplyEngine::launchInstalledApp(const QString& bundleID, const QString& appName)
{
    const std::optional<DesktopEntry> entry = DesktopEntries::installed().forApp(bundleID, appName);
    if (!entry) return AppLaunch::notInstalled;
    return DesktopEntries::installed().launch(entry->id) ? AppLaunch::started : AppLaunch::failed;
}
