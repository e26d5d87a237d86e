#pragma once

#include "platform/ActiveWindow.h"

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

// One window the window manager lists as a client: its id, who it says it belongs to, and its
// untrimmed title (none when it has none).
struct ListedWindow {
    std::uint32_t id = 0;
    WindowIdentity identity;
    std::optional<QString> title;
    friend bool operator==(const ListedWindow&, const ListedWindow&) = default;
};

// The desktop's top-level windows as the window manager lists them, with each one's class, title
// and process, followed through the window system's reports rather than polled.
class WindowList : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~WindowList() override = default;

    virtual bool isAvailable() const = 0;
    // In the window manager's order (oldest first).
    virtual QList<ListedWindow> windows() const = 0;

    // The X11 layer on a connection of its own, or an unavailable one without an X display or in
    // a Wayland session.
    static std::unique_ptr<WindowList> create();

signals:
    // A window came or went, or a listed window changed its title, class or process.
    void windowsChanged();
};

// No window system to ask: no windows.
class UnavailableWindowList final : public WindowList {
public:
    using WindowList::WindowList;
    bool isAvailable() const override { return false; }
    QList<ListedWindow> windows() const override { return {}; }
};
