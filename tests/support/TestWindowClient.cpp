#include "TestWindowClient.h"

#include <cstdlib>
#include <vector>

TestWindowClient::TestWindowClient(const QByteArray& displayName)
    : connection_(xcb_connect(displayName.constData(), nullptr))
{
    if (!isOpen()) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    root_ = screen->root;
    screenSize_ = QSize(screen->width_in_pixels, screen->height_in_pixels);
}

TestWindowClient::~TestWindowClient() { xcb_disconnect(connection_); }

bool TestWindowClient::isOpen() const { return xcb_connection_has_error(connection_) == 0; }

QSize TestWindowClient::screenSize() const { return screenSize_; }

xcb_atom_t TestWindowClient::atom(const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(qstrlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

xcb_window_t TestWindowClient::create(const Window& window)
{
    const xcb_window_t id = xcb_generate_id(connection_);
    const QRect& g = window.geometry;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, id, root_, static_cast<std::int16_t>(g.x()),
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
    xcb_map_window(connection_, id);
    sync();
    return id;
}

void TestWindowClient::setProperty(xcb_window_t window, const char* property, xcb_atom_t type, std::uint8_t format,
                                   const QByteArray& bytes)
{
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom(property), type, format,
                        static_cast<std::uint32_t>(bytes.size() / (format / 8)), bytes.constData());
    sync();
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
    xcb_configure_window(connection_, window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    sync();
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
    xcb_destroy_window(connection_, window);
    sync();
}

void TestWindowClient::activate(xcb_window_t window, bool asCardinal)
{
    setProperty(root_, "_NET_ACTIVE_WINDOW", asCardinal ? XCB_ATOM_CARDINAL : XCB_ATOM_WINDOW, 32,
                QByteArray(reinterpret_cast<const char*>(&window), 4));
}

void TestWindowClient::setStacking(const QList<xcb_window_t>& windows)
{
    setProperty(root_, "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW, 32,
                QByteArray(reinterpret_cast<const char*>(windows.constData()),
                           static_cast<qsizetype>(windows.size() * sizeof(xcb_window_t))));
}

void TestWindowClient::setCurrentDesktop(std::uint32_t desktop)
{
    setProperty(root_, "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL, 32,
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
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, root_, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    xcb_window_t window = XCB_WINDOW_NONE;
    if (reply && xcb_get_property_value_length(reply) >= 4) {
        window = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    }
    std::free(reply);
    return window;
}

bool TestWindowClient::isViewable(xcb_window_t window)
{
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr);
    const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return viewable;
}

bool TestWindowClient::hasProperty(xcb_window_t window, const char* name)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr);
    const bool has = reply && reply->type != XCB_ATOM_NONE;
    std::free(reply);
    return has;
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
    xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    sync();
}

void TestWindowClient::sync()
{
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}
