#pragma once

#include "platform/PanelTray.h"

#include <QDBusConnection>

class QDBusServiceWatcher;

// The panel tray as status-notifier hosts announce it: present while org.kde.StatusNotifierWatcher
// has an owner on the bus. Followed through the bus's owner changes, never polled.
class StatusNotifierTray final : public PanelTray {
    Q_OBJECT
public:
    static constexpr const char* watcherService = "org.kde.StatusNotifierWatcher";

    explicit StatusNotifierTray(QDBusConnection bus, QObject* parent = nullptr);
    ~StatusNotifierTray() override;

    bool isPresent() const override { return present_; }

private:
    void take(bool present);

    QDBusConnection bus_;
    QDBusServiceWatcher* watcher_;
    bool present_ = false;
};
