#pragma once

#include <QObject>

#include <memory>

// Whether the desktop's panel has a tray for status icons, followed as the tray comes and goes
// (a panel restarted, a shell extension switched on). On the GUI thread.
class PanelTray : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isPresent() const = 0;

    // The session bus's status-notifier watcher.
    static std::unique_ptr<PanelTray> create();

signals:
    // Sent on every change of isPresent().
    void presentChanged(bool present);
};
