#pragma once

#include "platform/PanelTray.h"

#include <QDBusConnection>

class QDBusServiceWatcher;

// The panel tray as status-notifier hosts announce it: present while org.kde.StatusNotifierWatcher
// has an owner on the bus and says a host is registered with it (IsStatusNotifierHostRegistered,
// then its StatusNotifierHostRegistered and StatusNotifierHostUnregistered signals). A watcher
// without a host has nobody to show icons: a panel starts its watcher before its host, and Qt
// would take such a watcher for no tray. Followed through the bus's owner changes and the
// watcher's signals, never polled.
class StatusNotifierTray final : public PanelTray {
    Q_OBJECT
public:
    static constexpr const char* watcherService = "org.kde.StatusNotifierWatcher";

    explicit StatusNotifierTray(QDBusConnection bus, QObject* parent = nullptr);
    ~StatusNotifierTray() override;

    bool isPresent() const override { return watcher_ && host_; }
    // Whether the watcher's name has an owner, with a host or not yet.
    bool hasWatcher() const { return watcher_; }
    // Whether the watcher was asked about its host and has not answered yet.
    bool isAsking() const { return asking_; }

signals:
    // Sent on every change of hasWatcher().
    void watcherChanged(bool watcher);

private slots:
    void askForHost();
    void hostRegistered();

private:
    void take(bool watcher, bool host);

    QDBusConnection bus_;
    QDBusServiceWatcher* ownerWatcher_;
    bool watcher_ = false;
    bool host_ = false;
    bool asking_ = false;
    // Counts the questions, so an answer that comes after a newer question is dropped.
    quint64 generation_ = 0;
};
