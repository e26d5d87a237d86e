#pragma once

#include "platform/DesktopEntries.h"

#include <QList>

// Installed entries the test chooses; each change of them is told as an index read anew.
class FakeDesktopEntries final : public DesktopEntries {
public:
    using DesktopEntries::DesktopEntries;

    void install(QList<DesktopEntry> entries)
    {
        entries_ = std::move(entries);
        emit changed();
    }

    std::optional<DesktopEntry> forWindowClass(const QString& wmClass, const QString& wmInstance) override
    {
        for (const QString& name : {wmClass, wmInstance}) {
            if (std::optional<DesktopEntry> entry = byId(name)) return entry;
        }
        return std::nullopt;
    }
    std::optional<DesktopEntry> byId(const QString& desktopId) override
    {
        for (const DesktopEntry& entry : std::as_const(entries_)) {
            if (!desktopId.isEmpty() && entry.id == desktopId) return entry;
        }
        return std::nullopt;
    }
    std::optional<DesktopEntry> byName(const QString& name) override
    {
        for (const DesktopEntry& entry : std::as_const(entries_)) {
            if (!name.isEmpty() && entry.name.compare(name, Qt::CaseInsensitive) == 0) return entry;
        }
        return std::nullopt;
    }
    bool launch(const QString& desktopId, const QStringList& = {}) override
    {
        launched.append(desktopId);
        return byId(desktopId).has_value();
    }

    QStringList launched;

private:
    QList<DesktopEntry> entries_;
};
