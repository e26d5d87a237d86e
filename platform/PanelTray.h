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

    // The session bus's status-notifier watcher, or an XEmbed tray while no watcher runs.
    static std::unique_ptr<PanelTray> create();
    // The X11 display's XEmbed tray; none when the app does not draw on X11.
    static std::unique_ptr<PanelTray> createEmbedded();

signals:
    // Sent on every change of isPresent().
    void presentChanged(bool present);
};
