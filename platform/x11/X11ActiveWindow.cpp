#include "platform/x11/X11ActiveWindow.h"

#include "platform/x11/X11Session.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>

#include <cmath>
#include <utility>

Q_LOGGING_CATEGORY(lcActiveWindow, "com.ardwent.halvern.activewindow")

namespace {

// Windows of the front app looked at in the stacking list; a desktop holds far fewer.
constexpr qsizetype kMaxClients = 4096;

constexpr std::uint32_t kClientEvents = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

double devicePixelRatio() { return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0; }

}  // namespace

std::unique_ptr<ActiveWindow> ActiveWindow::onX11()
{
    // In a Wayland session XWayland's _NET_ACTIVE_WINDOW follows only the windows of X clients.
    if (isWaylandSession()) qCInfo(lcActiveWindow) << "The app in front is followed among X11 clients only";
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        qCInfo(lcActiveWindow) << "The app in front is not followed: no X display";
        return std::make_unique<UnavailableActiveWindow>();
    }
    return std::make_unique<X11ActiveWindow>(display);
}

X11ActiveWindow::X11ActiveWindow(const QByteArray& displayName, QObject* parent)
    : ActiveWindow(parent)
    , connection_(displayName, X11Connection::Opening::onOpen)
    , onQtDisplay_(displayName.isEmpty() || displayName == qgetenv("DISPLAY"))
{
    connection_.setEventHandler([this](const xcb_generic_event_t& event) { handle(event); });
    connection_.setBatchHandler([this] { handleBatchEnd(); });
    connection_.setLostHandler([this] { handleLost(); });
}

X11ActiveWindow::~X11ActiveWindow() = default;

const X11Connection& X11ActiveWindow::opened() const
{
    const_cast<X11ActiveWindow*>(this)->open();
    return connection_;
}

void X11ActiveWindow::open()
{
    if (connection_.isOpen() || !connection_.error().isEmpty()) return;
    if (!connection_.open()) {
        qCInfo(lcActiveWindow).noquote() << "The app in front is not followed:" << connection_.error();
        return;
    }
    connection_.intern({"_NET_ACTIVE_WINDOW", "_NET_CLIENT_LIST_STACKING", "_NET_CURRENT_DESKTOP", "_NET_WM_PID",
                        "_NET_WM_NAME", "UTF8_STRING", "COMPOUND_TEXT", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                        "_NET_WM_STATE_FULLSCREEN", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
                        "_NET_FRAME_EXTENTS", "WM_CLASS", "WM_NAME"});
    // Root changes: the active window, the stacking list, the desktop, and the screen's size.
    const std::uint32_t rootEvents = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_.get(), connection_.root(), XCB_CW_EVENT_MASK, &rootEvents);
    readActiveWindow();
    changes_.active = changes_.title = changes_.coverage = false;
    connection_.flush();
}

std::optional<WindowProperties::Value> X11ActiveWindow::read(xcb_window_t window, const char* property)
{
    std::optional<X11Connection::Property> value =
        connection_.readProperty(window, connection_.atom(property), WindowProperties::kMaxBytes);
    if (!value) return std::nullopt;
    return std::move(*value);
}

void X11ActiveWindow::handle(const xcb_generic_event_t& event)
{
    switch (event.response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY: {
        const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        const auto is = [&](const char* name) { return notify.atom == connection_.atom(name); };
        if (notify.window == connection_.root()) {
            if (is("_NET_ACTIVE_WINDOW")) readActiveWindow();
            if (is("_NET_CLIENT_LIST_STACKING")) changes_.coverage = true;
            if (is("_NET_CURRENT_DESKTOP")) changes_.desktop = true;
        } else if (notify.window == active_) {
            if (is("_NET_WM_NAME") || notify.atom == XCB_ATOM_WM_NAME) readTitle();
            if (is("_NET_WM_PID") || notify.atom == XCB_ATOM_WM_CLASS) readIdentity();
            if (is("_NET_WM_STATE") || is("_NET_FRAME_EXTENTS") || is("_NET_WM_WINDOW_TYPE")) changes_.coverage = true;
        }
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        // The active window moved or resized, or the root did (the screens changed).
        const auto& notify = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        if (notify.window == active_ || notify.window == connection_.root()) changes_.coverage = true;
        break;
    }
    case XCB_MAP_NOTIFY:
    case XCB_UNMAP_NOTIFY:
    case XCB_REPARENT_NOTIFY: changes_.coverage = true; break;
    case XCB_DESTROY_NOTIFY: {
        const auto& notify = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
        if (notify.window == active_) {
            // The window manager names the next active window; until then none is in front.
            follow(XCB_WINDOW_NONE);
        }
        break;
    }
    default: break;  // errors of requests about windows that vanished meanwhile, among others
    }
}

void X11ActiveWindow::handleBatchEnd() { changes_.report(*this); }

void X11ActiveWindow::handleLost()
{
    qCWarning(lcActiveWindow) << "The window in front is no longer followed: the X connection was lost";
    active_ = XCB_WINDOW_NONE;
    identity_.reset();
    title_.reset();
    emit activeWindowChanged();
    emit coverageMayHaveChanged();
}

void X11ActiveWindow::readActiveWindow()
{
    const std::optional<WindowProperties::Value> value = read(connection_.root(), "_NET_ACTIVE_WINDOW");
    const std::optional<std::uint32_t> window = value ? WindowProperties::windowId(*value) : std::nullopt;
    follow(window.value_or(XCB_WINDOW_NONE));
}

void X11ActiveWindow::follow(xcb_window_t window)
{
    if (window == active_) return;
    xcb_connection_t* c = connection_.get();
    const std::uint32_t none = 0;
    if (active_ != XCB_WINDOW_NONE && active_ != connection_.root()) {
        xcb_change_window_attributes(c, active_, XCB_CW_EVENT_MASK, &none);
    }
    active_ = window;
    // Selected before reading, so no change between the read and the selection is missed.
    if (active_ != XCB_WINDOW_NONE && active_ != connection_.root()) {
        xcb_change_window_attributes(c, active_, XCB_CW_EVENT_MASK, &kClientEvents);
    }
    changes_.active = true;
    changes_.coverage = true;
    if (active_ == XCB_WINDOW_NONE) {
        identity_.reset();
        title_.reset();
        return;
    }
    readIdentity();
    readTitle();
    connection_.flush();
}

void X11ActiveWindow::readIdentity()
{
    std::optional<WindowIdentity> identity;
    if (active_ != XCB_WINDOW_NONE) {
        const std::optional<WindowProperties::Value> wmClass = read(active_, "WM_CLASS");
        const std::optional<WindowProperties::Value> pid = read(active_, "_NET_WM_PID");
        const WindowProperties::WmClass parts =
            wmClass ? WindowProperties::wmClass(*wmClass) : WindowProperties::WmClass{};
        identity =
            WindowIdentity{parts.className, parts.instance, pid ? WindowProperties::processId(*pid).value_or(0) : 0};
    }
    if (identity == identity_) return;
    identity_ = std::move(identity);
    changes_.active = true;
}

void X11ActiveWindow::readTitle()
{
    std::optional<QString> title;
    if (active_ != XCB_WINDOW_NONE) {
        const xcb_atom_t utf8 = connection_.atom("UTF8_STRING");
        const xcb_atom_t compound = connection_.atom("COMPOUND_TEXT");
        if (const auto name = read(active_, "_NET_WM_NAME")) title = WindowProperties::title(*name, utf8, compound);
        if (!title) {
            if (const auto name = read(active_, "WM_NAME")) title = WindowProperties::title(*name, utf8, compound);
        }
    }
    if (title == title_) return;
    title_ = std::move(title);
    changes_.title = true;
}

bool X11ActiveWindow::frontWindowCoversAScreen()
{
    if (!isAvailable() || active_ == XCB_WINDOW_NONE) return false;
    const bool covers = frontAppCoversAScreen();
    // The answers waited for here bring along the events the server sent before them (another
    // window come to the front meanwhile), which the socket then no longer tells of.
    connection_.flush();
    return covers;
}

bool X11ActiveWindow::frontWindowIsFullScreen()
{
    if (!isAvailable() || active_ == XCB_WINDOW_NONE) return false;
    const qint32 processID = identity_ ? identity_->processID : 0;
    if (processID > 0 && processID == QCoreApplication::applicationPid()) return false;
    const std::optional<WindowProperties::Value> state = read(active_, "_NET_WM_STATE");
    connection_.flush();
    return state && WindowProperties::atoms(*state).contains(connection_.atom("_NET_WM_STATE_FULLSCREEN"));
}

bool X11ActiveWindow::frontAppCoversAScreen()
{
    const qint32 processID = identity_ ? identity_->processID : 0;
    // The island itself (or another window of ours) in front hides nothing.
    if (processID > 0 && processID == QCoreApplication::applicationPid()) return false;
    const QList<QRect> screenRects = screens();
    for (const xcb_window_t window : frontAppWindows(processID)) {
        const std::optional<QRect> outer = outerRect(window);
        if (!outer) continue;
        for (const QRect& screen : screenRects) {
            if (fillsScreen(outer->size(), screen.size(), devicePixelRatio())) return true;
        }
    }
    return false;
}

QList<xcb_window_t> X11ActiveWindow::frontAppWindows(qint32 processID)
{
    QList<xcb_window_t> windows;
    const std::optional<WindowProperties::Value> stacking =
        processID > 0 ? read(connection_.root(), "_NET_CLIENT_LIST_STACKING") : std::nullopt;
    const QList<std::uint32_t> clients =
        stacking ? WindowProperties::windows(*stacking, kMaxClients) : QList<std::uint32_t>();
    if (clients.isEmpty()) {
        if (isNormalViewable(active_)) windows.append(active_);
        return windows;
    }
    for (const std::uint32_t client : clients) {
        const std::optional<WindowProperties::Value> pid = read(client, "_NET_WM_PID");
        if (!pid || WindowProperties::processId(*pid) != processID) continue;
        if (isNormalViewable(client)) windows.append(client);
    }
    return windows;
}

bool X11ActiveWindow::isNormalViewable(xcb_window_t window)
{
    xcb_connection_t* c = connection_.get();
    xcb_generic_error_t* error = nullptr;
    const auto attributes =
        X11Connection::reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), &error), &error);
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return false;
    if (const auto state = read(window, "_NET_WM_STATE")) {
        if (WindowProperties::atoms(*state).contains(connection_.atom("_NET_WM_STATE_HIDDEN"))) return false;
    }
    // Docks, desktops, menus and the like lie on other layers; a window without a type is normal.
    if (const auto type = read(window, "_NET_WM_WINDOW_TYPE")) {
        const QList<std::uint32_t> types = WindowProperties::atoms(*type);
        if (!types.isEmpty() && !types.contains(connection_.atom("_NET_WM_WINDOW_TYPE_NORMAL"))) return false;
    }
    return true;
}

std::optional<QRect> X11ActiveWindow::outerRect(xcb_window_t window)
{
    xcb_connection_t* c = connection_.get();
    xcb_generic_error_t* error = nullptr;
    const auto geometry = X11Connection::reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), &error), &error);
    if (!geometry) return std::nullopt;
    const auto origin = X11Connection::reply(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, connection_.root(), 0, 0), &error),
        &error);
    if (!origin) return std::nullopt;
    return WindowProperties::outerRect(QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height),
                                       read(window, "_NET_FRAME_EXTENTS"));
}

QList<QRect> X11ActiveWindow::screens()
{
    QList<QRect> rects;
    // Qt on this same display knows every monitor; the layer alone sees the root window.
    if (onQtDisplay_ && QGuiApplication::platformName() == QLatin1String("xcb")) {
        for (const QScreen* screen : QGuiApplication::screens()) {
            const qreal ratio = screen->devicePixelRatio();
            const QRect logical = screen->geometry();
            rects.append(QRect(std::lround(logical.x() * ratio), std::lround(logical.y() * ratio),
                               std::lround(logical.width() * ratio), std::lround(logical.height() * ratio)));
        }
    }
    if (!rects.isEmpty()) return rects;
    xcb_connection_t* c = connection_.get();
    xcb_generic_error_t* error = nullptr;
    const auto root =
        X11Connection::reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, connection_.root()), &error), &error);
    if (root) rects.append(QRect(0, 0, root->width, root->height));
    return rects;
}
