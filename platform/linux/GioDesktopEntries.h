#pragma once

#include "platform/DesktopEntries.h"

// The installed desktop entries through GIO's index of the applications folders: GIO watches
// them, so a lookup never scans them.
class GioDesktopEntries final : public DesktopEntries {
public:
    std::optional<DesktopEntry> forWindowClass(const QString& wmClass, const QString& wmInstance) override;
    std::optional<DesktopEntry> byId(const QString& desktopId) override;
    std::optional<DesktopEntry> byName(const QString& name) override;
    bool launch(const QString& desktopId, const QStringList& uris = {}) override;
};
