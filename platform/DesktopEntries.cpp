#include "platform/DesktopEntries.h"

#include "platform/AppIdentity.h"

std::optional<DesktopEntry> DesktopEntries::forApp(const QString& bundleID, const QString& appName)
{
    if (!bundleID.isEmpty()) {
        QStringList ids = AppIdentity::desktopIdsFor(bundleID);
        if (!ids.contains(bundleID)) ids.append(bundleID);
        for (const QString& id : ids) {
            if (std::optional<DesktopEntry> entry = byId(id)) return entry;
        }
    }
    return byName(appName);
}

DesktopEntries::WindowApp DesktopEntries::identify(const QString& wmClass, const QString& wmInstance)
{
    const std::optional<DesktopEntry> entry = forWindowClass(wmClass, wmInstance);
    WindowApp app;
    app.bundleID = AppIdentity::bundleIdentifier(entry ? entry->id : QString(), wmClass, wmInstance);
    app.name = entry && !entry->name.isEmpty() ? entry->name : wmClass.trimmed();
    if (app.name.isEmpty()) app.name = wmInstance.trimmed();
    return app;
}
