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

// A tray the test puts up and takes down.
class FakePanelTray final : public PanelTray {
public:
    using PanelTray::PanelTray;
    bool isPresent() const override { return present_; }
    void setPresent(bool present)
    {
        if (present == present_) return;
        present_ = present;
        emit presentChanged(present);
    }

private:
    bool present_ = false;
};
