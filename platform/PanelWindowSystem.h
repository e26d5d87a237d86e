#pragma once

#include <QRegion>
#include <qnamespace.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QWindow;

// What the island's panel needs from the window system beyond what Qt offers: a window that
// sits above the others on every desktop without showing in task lists, that takes the
// pointer only where the island is, and whether a compositor blends its translucent pixels
// with what lies beneath.
class PanelWindowSystem {
public:
    virtual ~PanelWindowSystem() = default;

    // Makes a created window a panel (a dock that no taskbar or pager lists, kept above the
    // others, that compositors cast no shadow of). Call before the window is first shown.
    virtual void preparePanel(QWindow& window) = 0;
    // Makes the panel a kind of window its window manager keeps over a full-screen window in
    // front, or a dock again, which window managers put under one. Window managers read the kind
    // only as they map a window: a shown panel is mapped again for a change to take.
    virtual void setStaysOverFullScreen(QWindow& window, bool over) = 0;
    // Changes the flags of the panel's window and keeps its kind (`over` as above). Qt writes a
    // kind of its own with every change of a window's flags; a window manager that stacked the
    // panel by that kind meanwhile, and keeps that layer (KWin, which then put a full-screen
    // window over the island), is made to stack it anew by the panel's own.
    virtual void setFlags(QWindow& window, Qt::WindowFlags flags, bool over) = 0;
    // Keeps the window on every desktop, or on the current one only.
    virtual void setOnAllDesktops(QWindow& window, bool all) = 0;
    // Call each time the panel has been shown. Qt marks a tool window transient for its hidden
    // leader window at every show, and a window manager (KWin) keeps a transient window on its
    // leader's desktop: the mark is taken away again.
    virtual void panelShown(QWindow& window) = 0;
    // The window takes the pointer only inside `region` (window coordinates); elsewhere the
    // pointer reaches whatever lies beneath. False when the window system cannot do that.
    virtual bool setInputRegion(QWindow& window, const QRegion& region) = 0;
    // Whether the window manager places the panel as it places any window, whatever position the
    // panel asks for and whatever its type (the XWayland window managers of wlroots compositors
    // such as sway, and of Weston): a rule of the user's then places it, and it keeps one size
    // so that the compositor does not place it anew at every resize.
    virtual bool placesPanelItself() = 0;
    // Whether translucent pixels are blended with what lies beneath; without a compositor they
    // show as their own dark colour and must be cut away.
    virtual bool hasCompositor() = 0;
    // Hands the keyboard focus back to the desktop when the window holds it.
    virtual void releaseKeyFocus(QWindow& window) = 0;
    // Gives the window, which accepts focus now, the keyboard for the user's click on it;
    // `clickTime` is the click's time stamp from the window system. A window manager may refuse
    // a panel the focus an application asks for (KWin gives a dock none), so the request stands
    // for the user's action.
    virtual void takeKeyFocus(QWindow& window, std::uint64_t clickTime) = 0;
    // Whether the window holds the keyboard focus now, as the window system has it (Qt tells a
    // loss of focus only a while later, in case the focus comes back).
    virtual bool holdsKeyFocus(QWindow& window) = 0;

    // The X11 implementation (EWMH hints and the SHAPE extension) on an X display (an X11
    // session, or XWayland in a Wayland session), an unavailable one anywhere else.
    static std::unique_ptr<PanelWindowSystem> create();
};

// No window-system support: nothing is marked, the input region cannot be set (the caller
// falls back to shaping the whole window) and a compositor is assumed.
class UnavailablePanelWindowSystem final : public PanelWindowSystem {
public:
    void preparePanel(QWindow&) override {}
    void setStaysOverFullScreen(QWindow&, bool) override {}
    void setFlags(QWindow& window, Qt::WindowFlags flags, bool) override;
    void setOnAllDesktops(QWindow&, bool) override {}
    void panelShown(QWindow&) override {}
    bool setInputRegion(QWindow&, const QRegion&) override { return false; }
    bool placesPanelItself() override { return false; }
    bool hasCompositor() override { return true; }
    void releaseKeyFocus(QWindow&) override {}
    void takeKeyFocus(QWindow& window, std::uint64_t) override;
    bool holdsKeyFocus(QWindow& window) override;
};
