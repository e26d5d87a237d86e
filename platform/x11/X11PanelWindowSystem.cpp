#include "platform/PanelWindowSystem.h"
#include "platform/x11/XcbAtoms.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <utility>

Q_LOGGING_CATEGORY(lcPanelWindowSystem, "com.ardwent.halvern.panel")

namespace {

constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;
// _NET_WM_STATE client message actions.
constexpr std::uint32_t kStateRemove = 0;
constexpr std::uint32_t kStateAdd = 1;
// Source indication of client messages: a normal application, or a pager or other program
// acting on the user's direct request.
constexpr std::uint32_t kSourceApplication = 1;
constexpr std::uint32_t kSourceUser = 2;
// The xcb platform plugin reads this window property whenever it writes the window type;
// 0x4 is its value for a dock.
constexpr const char* kQtWindowTypeProperty = "_q_xcb_wm_window_type";
constexpr int kQtDockType = 0x4;

// EWMH hints and the SHAPE extension on the X server Qt is connected to. Before a window is
// mapped its hints are written as properties; afterwards the window manager owns them, so
// changes go to it as client messages on the root window.
class X11PanelWindowSystem final : public PanelWindowSystem {
public:
    X11PanelWindowSystem(xcb_connection_t* connection, int screenNumber)
        : connection_(connection)
        , screenNumber_(screenNumber)
        , atoms_(connection)
    {
        // What preparing and showing the panel names, asked for together: one at a time they
        // are a dozen round trips before the island's first frame.
        atoms_.intern({"_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_WINDOW_TYPE_NOTIFICATION",
                       "_KDE_NET_WM_WINDOW_TYPE_CRITICAL_NOTIFICATION", "_NET_WM_STATE", "_NET_WM_STATE_ABOVE",
                       "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_STICKY",
                       "_NET_WM_DESKTOP", "_NET_CURRENT_DESKTOP", "_COMPTON_SHADOW", "_KDE_NET_WM_SHADOW",
                       compositorSelection()});
    }

    void preparePanel(QWindow& window) override
    {
        window.setProperty(kQtWindowTypeProperty, kQtDockType);
        setStaysOverFullScreen(window, false);
        changeState(window, true, atom("_NET_WM_STATE_SKIP_TASKBAR"), atom("_NET_WM_STATE_SKIP_PAGER"));
        changeState(window, true, atom("_NET_WM_STATE_ABOVE"));
        // No shadow: the panel is mostly transparent, and a compositor's shadow of it would lie
        // as a grey slab over the top of the screen. picom and compton read the first, KWin
        // draws the shadow the second describes.
        const std::uint32_t none = 0;
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, id(window), atom("_COMPTON_SHADOW"), XCB_ATOM_CARDINAL,
                            32, 1, &none);
        xcb_delete_property(connection_, id(window), atom("_KDE_NET_WM_SHADOW"));
        xcb_flush(connection_);
    }

    void setStaysOverFullScreen(QWindow& window, bool over) override
    {
        // Kinds in the order of preference; a window manager takes the first it knows. GNOME's
        // mutter puts a dock under a full-screen window, but keeps a notification that asks to be
        // above over it. KWin keeps neither over the active full-screen window, only its own
        // critical notifications (and on-screen displays, which it moves to the screen's lower
        // middle). Window managers that know neither notification kind take the dock. Qt keeps
        // the dock as its own idea of the kind, so that its rewrites start with it too.
        std::vector<xcb_atom_t> kinds;
        if (over)
            kinds = {atom("_KDE_NET_WM_WINDOW_TYPE_CRITICAL_NOTIFICATION"), atom("_NET_WM_WINDOW_TYPE_NOTIFICATION")};
        kinds.push_back(atom("_NET_WM_WINDOW_TYPE_DOCK"));
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, id(window), atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
                            32, static_cast<std::uint32_t>(kinds.size()), kinds.data());
        xcb_flush(connection_);
    }

    void setFlags(QWindow& window, Qt::WindowFlags flags, bool over) override
    {
        window.setFlags(flags);
        setStaysOverFullScreen(window, over);
        if (!over || !window.isVisible()) return;
        // KWin works a window's stacking layer out from its kind only as something else about it
        // changes (the keep-above Qt asks for again, while Qt's dock stands), and keeps that layer
        // through later changes of kind: keep-above goes off and on again after the panel's own
        // kind, and KWin works the layer out anew. Other window managers follow a change of kind.
        changeState(window, false, atom("_NET_WM_STATE_ABOVE"));
        changeState(window, true, atom("_NET_WM_STATE_ABOVE"));
        xcb_flush(connection_);
    }

    void setOnAllDesktops(QWindow& window, bool all) override
    {
        const std::uint32_t desktop = all ? kAllDesktops : currentDesktop();
        if (window.isVisible()) {
            sendToWindowManager(window, atom("_NET_WM_DESKTOP"), {desktop, kSourceApplication, 0, 0, 0});
        } else {
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, id(window), atom("_NET_WM_DESKTOP"),
                                XCB_ATOM_CARDINAL, 32, 1, &desktop);
        }
        changeState(window, all, atom("_NET_WM_STATE_STICKY"));
        xcb_flush(connection_);
    }

    void panelShown(QWindow& window) override
    {
        xcb_delete_property(connection_, id(window), XCB_ATOM_WM_TRANSIENT_FOR);
        if (hasCompositor()) dropShadowOfUnmappedWindow(window);
        xcb_flush(connection_);
    }

    bool setInputRegion(QWindow& window, const QRegion& region) override
    {
        const qreal ratio = window.devicePixelRatio();
        std::vector<xcb_rectangle_t> rectangles;
        for (const QRect& rect : region) {
            const QRect scaled =
                QRectF(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio, rect.height() * ratio).toAlignedRect();
            rectangles.push_back({static_cast<std::int16_t>(scaled.x()), static_cast<std::int16_t>(scaled.y()),
                                  static_cast<std::uint16_t>(scaled.width()),
                                  static_cast<std::uint16_t>(scaled.height())});
        }
        xcb_shape_rectangles(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, id(window),
                             0, 0, static_cast<std::uint32_t>(rectangles.size()), rectangles.data());
        xcb_flush(connection_);
        return true;
    }

    bool placesPanelItself() override
    {
        // The window manager names itself on the window _NET_SUPPORTING_WM_CHECK names.
        const std::string name = windowManagerName();
        return name == "wlroots wm" || name == "Weston WM";
    }

    bool hasCompositor() override
    {
        xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
            connection_, xcb_get_selection_owner(connection_, atom(compositorSelection())), nullptr);
        const bool owned = reply && reply->owner != XCB_NONE;
        std::free(reply);
        return owned;
    }

    void releaseKeyFocus(QWindow& window) override
    {
        // The X server's focus, not Qt's focus window: while the panel's menu is open, Qt gives
        // the menu the focus and X keeps it on the panel.
        const xcb_window_t before = std::exchange(focusBefore_, XCB_WINDOW_NONE);
        if (!holdsKeyFocus(window)) return;
        xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
        // The window in use before the panel took the keyboard has it back, given as a pager gives
        // it: under Wayland no window manager gives an X11 window the focus by itself. One closed
        // meanwhile is passed over by the window manager.
        if (before != XCB_WINDOW_NONE && windowManager() != XCB_WINDOW_NONE) {
            sendToWindowManager(before, atom("_NET_ACTIVE_WINDOW"),
                                {kSourceUser, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0});
        }
        xcb_flush(connection_);
    }

    void takeKeyFocus(QWindow& window, std::uint64_t clickTime) override
    {
        // QWindow::requestActivate asks as the application itself (source 1), and KWin focuses a
        // dock only when forced, as it is by a pager's request for the user (source 2): the click
        // asks as a pager would, with its own time stamp. Without a window manager Qt sets the
        // focus itself.
        if (windowManager() == XCB_WINDOW_NONE) {
            window.requestActivate();
            return;
        }
        if (const xcb_window_t active = activeWindow(); active != id(window)) focusBefore_ = active;
        // A window manager that made the panel active on the press itself (wlroots' does, then
        // offers the keyboard by WM_TAKE_FOCUS, which the resting panel let pass) does nothing
        // more for a window already active: the panel takes the keyboard as that offer allows.
        if (activeWindow() == id(window)) {
            xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_PARENT, id(window), static_cast<std::uint32_t>(clickTime));
        }
        sendToWindowManager(window, atom("_NET_ACTIVE_WINDOW"),
                            {kSourceUser, static_cast<std::uint32_t>(clickTime), XCB_WINDOW_NONE, 0, 0});
        xcb_flush(connection_);
    }

    bool holdsKeyFocus(QWindow& window) override
    {
        xcb_get_input_focus_reply_t* focus =
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
        const bool holds = focus && focus->focus == id(window);
        std::free(focus);
        return holds;
    }

private:
    static xcb_window_t id(QWindow& window) { return static_cast<xcb_window_t>(window.winId()); }

    // xcompmgr tells a translucent window from an opaque one only once it is mapped: a window
    // moved, resized or restacked before then gets an opaque window's shadow of its whole
    // rectangle, kept behind it until its size changes, grey through the panel's transparent
    // surroundings. The panel is always restacked before it maps (Qt raises a tool window as it
    // shows it, and made its client leader above it). Changing the height by a pixel and back
    // drops that shadow; none is made again for a mapped translucent window.
    void dropShadowOfUnmappedWindow(QWindow& window)
    {
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, id(window)), nullptr);
        if (geometry) {
            for (const std::uint32_t height : {geometry->height + 1u, std::uint32_t{geometry->height}})
                xcb_configure_window(connection_, id(window), XCB_CONFIG_WINDOW_HEIGHT, &height);
        }
        std::free(geometry);
    }

    xcb_atom_t atom(const QByteArray& name) { return atoms_.atom(name); }

    // The selection a compositing manager of this screen owns.
    QByteArray compositorSelection() const { return "_NET_WM_CM_S" + QByteArray::number(screenNumber_); }

    xcb_window_t root() const
    {
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        for (int i = 0; i < screenNumber_ && screens.rem > 1; ++i) xcb_screen_next(&screens);
        return screens.data ? screens.data->root : xcb_window_t{XCB_WINDOW_NONE};
    }

    // The window an EWMH window manager names itself on, none without one.
    xcb_window_t windowManager() { return windowNamedOnRoot("_NET_SUPPORTING_WM_CHECK"); }
    // The window the window manager names active, none without one.
    xcb_window_t activeWindow() { return windowNamedOnRoot("_NET_ACTIVE_WINDOW"); }

    // The window a WINDOW property of the root names, none where it is missing.
    xcb_window_t windowNamedOnRoot(const QByteArray& property)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, root(), atom(property), XCB_ATOM_WINDOW, 0, 1), nullptr);
        xcb_window_t window = XCB_WINDOW_NONE;
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
            window = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        std::free(reply);
        return window;
    }

    std::string windowManagerName()
    {
        const xcb_window_t wm = windowManager();
        if (wm == XCB_WINDOW_NONE) return {};
        xcb_get_property_reply_t* name = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, wm, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 0, 64),
            nullptr);
        std::string text;
        if (name && name->format == 8) {
            text.assign(static_cast<const char*>(xcb_get_property_value(name)),
                        std::size_t(xcb_get_property_value_length(name)));
        }
        std::free(name);
        return text;
    }

    std::uint32_t currentDesktop()
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, root(), atom("_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL, 0, 1), nullptr);
        std::uint32_t desktop = 0;
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4) {
            desktop = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        }
        std::free(reply);
        return desktop;
    }

    void sendToWindowManager(QWindow& window, xcb_atom_t type, std::array<std::uint32_t, 5> data)
    {
        sendToWindowManager(id(window), type, data);
    }

    void sendToWindowManager(xcb_window_t window, xcb_atom_t type, std::array<std::uint32_t, 5> data)
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = type;
        std::copy(data.begin(), data.end(), event.data.data32);
        xcb_send_event(connection_, 0, root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    }

    // Adds or removes one or two _NET_WM_STATE atoms.
    void changeState(QWindow& window, bool add, xcb_atom_t first, xcb_atom_t second = XCB_ATOM_NONE)
    {
        if (window.isVisible()) {
            sendToWindowManager(window, atom("_NET_WM_STATE"),
                                {add ? kStateAdd : kStateRemove, first, second, kSourceApplication, 0});
            return;
        }
        const xcb_atom_t state = atom("_NET_WM_STATE");
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, id(window), state, XCB_ATOM_ATOM, 0, 64), nullptr);
        std::vector<xcb_atom_t> atoms;
        if (reply && reply->format == 32) {
            const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            atoms.assign(values, values + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        for (xcb_atom_t changed : {first, second}) {
            if (changed == XCB_ATOM_NONE) continue;
            std::erase(atoms, changed);
            if (add) atoms.push_back(changed);
        }
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, id(window), state, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(atoms.size()), atoms.data());
    }

    xcb_connection_t* connection_;
    int screenNumber_;
    XcbAtoms atoms_;
    xcb_window_t focusBefore_ = XCB_WINDOW_NONE;  // the active window when the panel took the keyboard
};

bool hasShapeExtension(xcb_connection_t* connection)
{
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
    return shape && shape->present;
}

}  // namespace

void UnavailablePanelWindowSystem::setFlags(QWindow& window, Qt::WindowFlags flags, bool) { window.setFlags(flags); }

void UnavailablePanelWindowSystem::takeKeyFocus(QWindow& window, std::uint64_t) { window.requestActivate(); }

bool UnavailablePanelWindowSystem::holdsKeyFocus(QWindow& window) { return window.isActive(); }

std::unique_ptr<PanelWindowSystem> PanelWindowSystem::create()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return std::make_unique<UnavailablePanelWindowSystem>();
    if (!hasShapeExtension(x11->connection())) {
        qCWarning(lcPanelWindowSystem) << "the X server has no SHAPE extension; the panel cannot pass clicks through";
        return std::make_unique<UnavailablePanelWindowSystem>();
    }
    char* host = nullptr;
    int displayNumber = 0;
    int screenNumber = 0;
    if (!xcb_parse_display(qgetenv("DISPLAY").constData(), &host, &displayNumber, &screenNumber)) screenNumber = 0;
    std::free(host);
    return std::make_unique<X11PanelWindowSystem>(x11->connection(), screenNumber);
}
