#pragma once

#include "platform/DesktopEntries.h"

#include <QThreadPool>

#include <memory>

// The installed desktop entries through GIO's list of the applications folders' entries. The
// list is read on a thread of its own (GIO reads every entry's file for it) at the first lookup
// and again each time GIO's monitor reports the folders changed; lookups answer from the last
// list read (nothing before the first), on the main thread, and read no file.
class GioDesktopEntries final : public DesktopEntries {
    Q_OBJECT
public:
    GioDesktopEntries();
    ~GioDesktopEntries() override;

    std::optional<DesktopEntry> forWindowClass(const QString& wmClass, const QString& wmInstance) override;
    std::optional<DesktopEntry> byId(const QString& desktopId) override;
    std::optional<DesktopEntry> byName(const QString& name) override;
    bool launch(const QString& desktopId, const QStringList& uris = {}) override;

    struct Index;

private:
    const Index& index();
    void read();
    void take(std::shared_ptr<const Index> index);

    std::shared_ptr<const Index> index_;
    bool reading_ = false;
    bool readAgain_ = false;
    void* monitor_ = nullptr;  // GIO's GAppInfoMonitor, one reference, from the first lookup
    unsigned long monitorHandler_ = 0;
    QThreadPool reader_;  // last: waits for a read underway before the rest goes
};
