#include "TestWindowClient.h"

#include <cstdlib>
#include <cstring>

TestWindowClient::TestWindowClient(const QByteArray& displayName)
    : connection_(displayName)
{
    if (!isOpen()) return;
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection_.get()));
    for (; screens.rem; xcb_screen_next(&screens)) {
        if (screens.data->root == root())
            screenSize_ = QSize(screens.data->width_in_pixels, screens.data->height_in_pixels);
    }
}

TestWindowClient::~TestWindowClient() = default;

bool TestWindowClient::isOpen() const { return connection_.isOpen(); }

QSize TestWindowClient::screenSize() const { return screenSize_; }

xcb_window_t TestWindowClient::create(const Window& window)
{
    const xcb_window_t id = xcb_generate_id(connection_.get());
    const QRect& g = window.geometry;
    xcb_create_window(connection_.get(), XCB_COPY_FROM_PARENT, id, root(), static_cast<std::int16_t>(g.x()),
                      static_cast<std::int16_t>(g.y()), static_cast<std::uint16_t>(g.width()),
                      static_cast<std::uint16_t>(g.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0,
                      nullptr);
    if (!window.wmClass.isEmpty()) {
        setProperty(id, "WM_CLASS", XCB_ATOM_STRING, 8, window.wmClass.toLower() + '\0' + window.wmClass + '\0');
    }
    if (window.pid) {
        const std::uint32_t pid = static_cast<std::uint32_t>(*window.pid);
        setProperty(id, "_NET_WM_PID", XCB_ATOM_CARDINAL, 32, QByteArray(reinterpret_cast<const char*>(&pid), 4));
    }
    if (window.title) setTitle(id, *window.title);
    // Without a window manager a window keeps the place it asked for.
    xcb_map_window(connection_.get(), id);
    connection_.sync();
    return id;
}

void TestWindowClient::setProperty(xcb_window_t window, const char* property, xcb_atom_t type, std::uint8_t format,
                                   const QByteArray& bytes)
{
    xcb_change_property(connection_.get(), XCB_PROP_MODE_REPLACE, window, atom(property), type, format,
                        static_cast<std::uint32_t>(bytes.size() / (format / 8)), bytes.constData());
    connection_.sync();
}

void TestWindowClient::setTitle(xcb_window_t window, const QString& title)
{
    setProperty(window, "_NET_WM_NAME", atom("UTF8_STRING"), 8, title.toUtf8());
}

void TestWindowClient::setGeometry(xcb_window_t window, const QRect& geometry)
{
    const std::uint32_t values[] = {static_cast<std::uint32_t>(geometry.x()), static_cast<std::uint32_t>(geometry.y()),
                                    static_cast<std::uint32_t>(geometry.width()),
                                    static_cast<std::uint32_t>(geometry.height())};
    xcb_configure_window(connection_.get(), window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    connection_.sync();
}

void TestWindowClient::setFrameExtents(xcb_window_t window, int left, int right, int top, int bottom)
{
    const std::uint32_t edges[] = {std::uint32_t(left), std::uint32_t(right), std::uint32_t(top),
                                   std::uint32_t(bottom)};
    setProperty(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, 32,
                QByteArray(reinterpret_cast<const char*>(edges), sizeof edges));
}

void TestWindowClient::destroy(xcb_window_t window)
{
    xcb_destroy_window(connection_.get(), window);
    connection_.sync();
}

void TestWindowClient::activate(xcb_window_t window, bool asCardinal)
{
    setProperty(root(), "_NET_ACTIVE_WINDOW", asCardinal ? XCB_ATOM_CARDINAL : XCB_ATOM_WINDOW, 32,
                QByteArray(reinterpret_cast<const char*>(&window), 4));
}

void TestWindowClient::setStacking(const QList<xcb_window_t>& windows)
{
    setProperty(root(), "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW, 32,
                QByteArray(reinterpret_cast<const char*>(windows.constData()),
                           static_cast<qsizetype>(windows.size() * sizeof(xcb_window_t))));
}

void TestWindowClient::setClientList(const QList<xcb_window_t>& windows)
{
    setProperty(root(), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW, 32,
                QByteArray(reinterpret_cast<const char*>(windows.constData()),
                           static_cast<qsizetype>(windows.size() * sizeof(xcb_window_t))));
}

void TestWindowClient::setCurrentDesktop(std::uint32_t desktop)
{
    setProperty(root(), "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL, 32,
                QByteArray(reinterpret_cast<const char*>(&desktop), 4));
}

void TestWindowClient::requestActivation(xcb_window_t window)
{
    sendToRoot(window, "_NET_ACTIVE_WINDOW", 2, XCB_CURRENT_TIME);  // 2: from a pager, obeyed at once
}

void TestWindowClient::requestFullscreen(xcb_window_t window, bool fullscreen)
{
    sendToRoot(window, "_NET_WM_STATE", fullscreen ? 1 : 0, atom("_NET_WM_STATE_FULLSCREEN"));
}

xcb_window_t TestWindowClient::activeWindow()
{
    const auto value = connection_.readProperty(root(), atom("_NET_ACTIVE_WINDOW"), 4);
    xcb_window_t window = XCB_WINDOW_NONE;
    if (value && value->type == XCB_ATOM_WINDOW && value->bytes.size() >= 4)
        std::memcpy(&window, value->bytes.constData(), sizeof window);
    return window;
}

QList<xcb_window_t> TestWindowClient::stacking()
{
    QList<xcb_window_t> windows;
    const auto value = connection_.readProperty(root(), atom("_NET_CLIENT_LIST_STACKING"), 4096);
    if (!value || value->type != XCB_ATOM_WINDOW) return windows;
    windows.resize(value->bytes.size() / qsizetype(sizeof(xcb_window_t)));
    std::memcpy(windows.data(), value->bytes.constData(), std::size_t(windows.size()) * sizeof(xcb_window_t));
    return windows;
}

bool TestWindowClient::isViewable(xcb_window_t window)
{
    xcb_connection_t* c = connection_.get();
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return viewable;
}

bool TestWindowClient::hasProperty(xcb_window_t window, const char* name)
{
    return connection_.readProperty(window, atom(name), 4).has_value();
}

void TestWindowClient::sendToRoot(xcb_window_t window, const char* type, std::uint32_t d0, std::uint32_t d1,
                                  std::uint32_t d2)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom(type);
    message.data.data32[0] = d0;
    message.data.data32[1] = d1;
    message.data.data32[2] = d2;
    xcb_send_event(connection_.get(), 0, root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    connection_.sync();
}
