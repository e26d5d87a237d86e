#include "platform/x11/X11WindowList.h"

#include "platform/x11/X11Session.h"

#include <QLoggingCategory>

#include <utility>

Q_LOGGING_CATEGORY(lcWindowList, "com.ardwent.halvern.windowlist")

namespace {

// Clients followed at most; a desktop holds far fewer.
constexpr qsizetype kMaxClients = 4096;

}  // namespace

std::unique_ptr<WindowList> WindowList::create()
{
    if (isWaylandSession()) {
        qCInfo(lcWindowList) << "The desktop's windows are not listed: a Wayland session does not tell";
        return std::make_unique<UnavailableWindowList>();
    }
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        qCInfo(lcWindowList) << "The desktop's windows are not listed: no X display";
        return std::make_unique<UnavailableWindowList>();
    }
    return std::make_unique<X11WindowList>(display);
}

X11WindowList::X11WindowList(const QByteArray& displayName, QObject* parent)
    : WindowList(parent)
    , connection_(displayName, X11Connection::Opening::onOpen)
{
    connection_.setEventHandler([this](const xcb_generic_event_t& event) { handle(event); });
    connection_.setBatchHandler([this] { handleBatchEnd(); });
    connection_.setLostHandler([this] {
        qCWarning(lcWindowList) << "The desktop's windows are no longer followed: the X connection was lost";
        order_.clear();
        windows_.clear();
        emit windowsChanged();
    });
}

X11WindowList::~X11WindowList() = default;

const X11Connection& X11WindowList::opened() const
{
    const_cast<X11WindowList*>(this)->open();
    return connection_;
}

void X11WindowList::open()
{
    if (connection_.isOpen() || !connection_.error().isEmpty()) return;
    if (!connection_.open()) {
        qCInfo(lcWindowList).noquote() << "The desktop's windows are not listed:" << connection_.error();
        return;
    }
    connection_.intern(
        {"_NET_CLIENT_LIST", "_NET_WM_PID", "_NET_WM_NAME", "UTF8_STRING", "COMPOUND_TEXT", "WM_CLASS", "WM_NAME"});
    const std::uint32_t rootEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection_.get(), connection_.root(), XCB_CW_EVENT_MASK, &rootEvents);
    readClientList();
    changed_ = false;
    connection_.flush();
}

QList<ListedWindow> X11WindowList::windows() const
{
    opened();
    QList<ListedWindow> list;
    list.reserve(order_.size());
    for (const std::uint32_t id : order_) list.append(windows_.value(id));
    return list;
}

std::optional<WindowProperties::Value> X11WindowList::read(xcb_window_t window, const char* property)
{
    std::optional<X11Connection::Property> value =
        connection_.readProperty(window, connection_.atom(property), WindowProperties::kMaxBytes);
    if (!value) return std::nullopt;
    return std::move(*value);
}

void X11WindowList::handle(const xcb_generic_event_t& event)
{
    if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return;
    const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
    const auto is = [&](const char* name) { return notify.atom == connection_.atom(name); };
    if (notify.window == connection_.root()) {
        if (is("_NET_CLIENT_LIST")) readClientList();
        return;
    }
    const auto found = windows_.find(notify.window);
    if (found == windows_.end()) return;
    if (is("_NET_WM_NAME") || notify.atom == XCB_ATOM_WM_NAME) readTitle(*found);
    if (is("_NET_WM_PID") || notify.atom == XCB_ATOM_WM_CLASS) readIdentity(*found);
}

void X11WindowList::handleBatchEnd()
{
    if (std::exchange(changed_, false)) emit windowsChanged();
}

void X11WindowList::readClientList()
{
    const std::optional<WindowProperties::Value> value = read(connection_.root(), "_NET_CLIENT_LIST");
    const QList<std::uint32_t> clients =
        value ? WindowProperties::windows(*value, kMaxClients) : QList<std::uint32_t>();
    if (clients == order_) return;
    QHash<std::uint32_t, ListedWindow> kept;
    const std::uint32_t propertyChanges = XCB_EVENT_MASK_PROPERTY_CHANGE;
    for (const std::uint32_t id : clients) {
        if (const auto old = windows_.find(id); old != windows_.end()) {
            kept.insert(id, *old);
            continue;
        }
        // Selected before reading, so no change between the read and the selection is missed.
        xcb_change_window_attributes(connection_.get(), id, XCB_CW_EVENT_MASK, &propertyChanges);
        ListedWindow window{id, {}, {}};
        readIdentity(window);
        readTitle(window);
        kept.insert(id, window);
    }
    // Windows that left the list but still exist stop reporting to us.
    const std::uint32_t none = 0;
    for (auto it = windows_.cbegin(); it != windows_.cend(); ++it) {
        if (!kept.contains(it.key()))
            xcb_change_window_attributes(connection_.get(), it.key(), XCB_CW_EVENT_MASK, &none);
    }
    windows_ = std::move(kept);
    order_ = clients;
    changed_ = true;
    connection_.flush();
}

void X11WindowList::readIdentity(ListedWindow& window)
{
    const std::optional<WindowProperties::Value> wmClass = read(window.id, "WM_CLASS");
    const std::optional<WindowProperties::Value> pid = read(window.id, "_NET_WM_PID");
    const WindowProperties::WmClass parts = wmClass ? WindowProperties::wmClass(*wmClass) : WindowProperties::WmClass{};
    WindowIdentity identity{parts.className, parts.instance, pid ? WindowProperties::processId(*pid).value_or(0) : 0};
    if (identity == window.identity) return;
    window.identity = std::move(identity);
    changed_ = true;
}

void X11WindowList::readTitle(ListedWindow& window)
{
    const xcb_atom_t utf8 = connection_.atom("UTF8_STRING");
    const xcb_atom_t compound = connection_.atom("COMPOUND_TEXT");
    std::optional<QString> title;
    if (const auto name = read(window.id, "_NET_WM_NAME")) title = WindowProperties::title(*name, utf8, compound);
    if (!title) {
        if (const auto name = read(window.id, "WM_NAME")) title = WindowProperties::title(*name, utf8, compound);
    }
    if (title == window.title) return;
    window.title = std::move(title);
    changed_ = true;
}
