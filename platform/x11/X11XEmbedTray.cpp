#include "platform/x11/X11XEmbedTray.h"

#include <QGuiApplication>
#include <QLoggingCategory>

#include <xcb/xfixes.h>

Q_LOGGING_CATEGORY(lcXEmbedTray, "com.ardwent.halvern.paneltray")

X11XEmbedTray::X11XEmbedTray(const QByteArray& displayName, QObject* parent)
    : PanelTray(parent)
    , connection_(displayName)
{
    if (!connection_.isOpen()) {
        qCInfo(lcXEmbedTray).noquote() << "No XEmbed tray is followed:" << connection_.error();
        return;
    }
    if (!connection_.xfixes()) {
        qCInfo(lcXEmbedTray) << "No XEmbed tray is followed: the X server lacks XFixes";
        return;
    }
    connection_.setEventHandler([this](const xcb_generic_event_t& event) { handle(event); });
    connection_.setLostHandler([this] { take(false); });
    const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(connection_.screenNumber());
    selection_ = connection_.atom(name);
    if (selection_ == XCB_ATOM_NONE) return;
    // An unmapped window of our own to receive the owner reports on.
    xcb_connection_t* c = connection_.get();
    window_ = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, connection_.root(), -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_xfixes_select_selection_input(c, window_, selection_,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    // Asked once the reports are selected, so an owner that comes in between is not missed.
    const auto owner =
        X11Connection::reply(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection_), nullptr));
    take(owner && owner->owner != XCB_WINDOW_NONE);
}

X11XEmbedTray::~X11XEmbedTray()
{
    if (window_ != XCB_WINDOW_NONE && connection_.isOpen()) {
        xcb_destroy_window(connection_.get(), window_);
        xcb_flush(connection_.get());
    }
}

void X11XEmbedTray::handle(const xcb_generic_event_t& event)
{
    if (!connection_.isXFixesEvent(event, XCB_XFIXES_SELECTION_NOTIFY)) return;
    const auto& notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event);
    if (notify.selection != selection_) return;
    // A new owner, or the owner's window or client gone.
    take(notify.subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER && notify.owner != XCB_WINDOW_NONE);
}

void X11XEmbedTray::take(bool present)
{
    if (present == present_) return;
    present_ = present;
    emit presentChanged(present);
}

std::unique_ptr<PanelTray> PanelTray::createEmbedded()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    return std::make_unique<X11XEmbedTray>();
}
