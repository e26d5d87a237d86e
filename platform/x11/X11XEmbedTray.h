#pragma once

#include "platform/PanelTray.h"
#include "platform/x11/X11Connection.h"

// The panel tray of the XEmbed protocol (a stand-alone tray, a panel's tray applet): present
// while a client owns the screen's _NET_SYSTEM_TRAY_S<n> selection. Followed through XFixes'
// reports of the selection's owner on a connection of our own, never polled; without XFixes the
// tray is taken as absent.
class X11XEmbedTray final : public PanelTray {
    Q_OBJECT
public:
    // On `displayName`, or $DISPLAY when it is empty.
    explicit X11XEmbedTray(const QByteArray& displayName = {}, QObject* parent = nullptr);
    ~X11XEmbedTray() override;

    bool isPresent() const override { return present_; }

private:
    void handle(const xcb_generic_event_t& event);
    void take(bool present);

    X11Connection connection_;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    xcb_atom_t selection_ = XCB_ATOM_NONE;
    bool present_ = false;
};
