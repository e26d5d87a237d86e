#pragma once

#include "platform/WindowList.h"
#include "platform/x11/X11Connection.h"

#include <QByteArray>
#include <QHash>

// The window manager's client list on an X11 display (_NET_CLIENT_LIST), through a connection of
// its own: PropertyNotify of the list on the root window, and of each listed window's class,
// process and title. Everything one batch of events changed is reported once, at its end. It
// connects when it is first asked, and follows the list from then on.
class X11WindowList final : public WindowList {
    Q_OBJECT
public:
    // Will connect to `displayName` ($DISPLAY when empty). Check isAvailable() before use.
    explicit X11WindowList(const QByteArray& displayName = {}, QObject* parent = nullptr);
    ~X11WindowList() override;

    bool isAvailable() const override { return opened().isOpen(); }
    QString error() const { return opened().error(); }
    QList<ListedWindow> windows() const override;

private:
    // The connection, opened and following the list since the first question. The questions
    // are const to those who ask; the object itself never is.
    const X11Connection& opened() const;
    void open();
    void handle(const xcb_generic_event_t& event);
    void handleBatchEnd();
    void readClientList();
    // Re-reads one listed window's class and process, or its title.
    void readIdentity(ListedWindow& window);
    void readTitle(ListedWindow& window);
    std::optional<WindowProperties::Value> read(xcb_window_t window, const char* property);

    X11Connection connection_;
    QList<std::uint32_t> order_;
    QHash<std::uint32_t, ListedWindow> windows_;
    bool changed_ = false;
};
