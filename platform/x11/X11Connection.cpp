#include "platform/x11/X11Connection.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QSocketNotifier>

#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

Q_LOGGING_CATEGORY(lcX11Connection, "com.ardwent.halvern.x11")

namespace {

// What xcb_connection_has_error's codes mean.
QString connectionError(int code)
{
    switch (code) {
    case XCB_CONN_ERROR: return QStringLiteral("the connection failed");
    case XCB_CONN_CLOSED_EXT_NOTSUPPORTED: return QStringLiteral("an extension is not supported");
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT: return QStringLiteral("out of memory");
    case XCB_CONN_CLOSED_REQ_LEN_EXCEED: return QStringLiteral("a request was too long");
    case XCB_CONN_CLOSED_PARSE_ERR: return QStringLiteral("the display name could not be parsed");
    case XCB_CONN_CLOSED_INVALID_SCREEN: return QStringLiteral("the display has no such screen");
    default: return QStringLiteral("error %1").arg(code);
    }
}

}  // namespace

X11Connection::X11Connection(const QByteArray& displayName, Opening opening, QObject* parent)
    : QObject(parent)
    , displayName_(displayName)
{
    if (opening == Opening::now) connectToDisplay();
}

bool X11Connection::open()
{
    if (!tried_) connectToDisplay();
    return isOpen();
}

void X11Connection::connectToDisplay()
{
    tried_ = true;
    int screenNumber = 0;
    connection_ = xcb_connect(displayName_.isEmpty() ? nullptr : displayName_.constData(), &screenNumber);
    atoms_.setConnection(connection_);
    if (const int code = xcb_connection_has_error(connection_)) {
        error_ = QStringLiteral("cannot connect to the X display: %1").arg(connectionError(code));
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem == 0) {
        error_ = QStringLiteral("the X display has no screen %1").arg(screenNumber);
        return;
    }
    root_ = screens.data->root;
    screenNumber_ = screenNumber;
    negotiateExtensions();

    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &X11Connection::readEvents);
}

X11Connection::~X11Connection()
{
    notifier_.reset();
    if (connection_) xcb_disconnect(connection_);
}

bool X11Connection::isOpen() const { return connection_ && error_.isEmpty(); }

void X11Connection::negotiateExtensions()
{
    // Both extensions are asked for at once and both versions announced before either answer is
    // awaited: two round trips at start instead of four. The server reports an extension's
    // events and features as the version the client announced.
    xcb_prefetch_extension_data(connection_, &xcb_input_id);
    xcb_prefetch_extension_data(connection_, &xcb_xfixes_id);
    const xcb_query_extension_reply_t* input = xcb_get_extension_data(connection_, &xcb_input_id);
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection_, &xcb_xfixes_id);
    const bool hasInput = input && input->present;
    const bool hasXfixes = xfixes && xfixes->present;
    const auto inputCookie =
        hasInput ? xcb_input_xi_query_version(connection_, 2, 4) : xcb_input_xi_query_version_cookie_t{};
    const auto xfixesCookie =
        hasXfixes ? xcb_xfixes_query_version(connection_, 5, 0) : xcb_xfixes_query_version_cookie_t{};
    if (hasInput) {
        auto version = reply(xcb_input_xi_query_version_reply(connection_, inputCookie, nullptr));
        if (version && version->major_version >= 2) {
            xinput_ =
                Extension{{version->major_version, version->minor_version}, input->major_opcode, input->first_event};
        }
    }
    if (hasXfixes) {
        auto version = reply(xcb_xfixes_query_version_reply(connection_, xfixesCookie, nullptr));
        if (version) {
            xfixes_ = Extension{{static_cast<int>(version->major_version), static_cast<int>(version->minor_version)},
                                xfixes->major_opcode,
                                xfixes->first_event};
        }
    }
}

xcb_atom_t X11Connection::atom(const QByteArray& name) { return isOpen() ? atoms_.atom(name) : XCB_ATOM_NONE; }

std::optional<X11Connection::Property> X11Connection::readProperty(xcb_window_t window, xcb_atom_t property,
                                                                   std::uint32_t maxBytes, bool remove)
{
    if (!isOpen() || window == XCB_WINDOW_NONE || property == XCB_ATOM_NONE) return std::nullopt;
    xcb_generic_error_t* error = nullptr;
    auto read = reply(xcb_get_property_reply(connection_,
                                             xcb_get_property(connection_, remove, window, property,
                                                              XCB_GET_PROPERTY_TYPE_ANY, 0, maxBytes / 4),
                                             &error),
                      &error);
    if (!read || read->type == XCB_ATOM_NONE) return std::nullopt;
    // The value's length as the reply's own size allows, whatever its fields claim.
    const qsizetype length = std::min<qsizetype>(
        {xcb_get_property_value_length(read.get()), qsizetype(read->length) * 4, qsizetype(maxBytes)});
    Property result;
    result.type = read->type;
    result.format = read->format;
    result.bytes =
        QByteArray(static_cast<const char*>(xcb_get_property_value(read.get())), std::max<qsizetype>(length, 0));
    result.complete = read->bytes_after == 0;
    // The server deletes a property only once it was read to its end.
    if (remove && !result.complete) xcb_delete_property(connection_, window, property);
    return result;
}

void X11Connection::intern(std::initializer_list<QByteArray> names)
{
    if (isOpen()) atoms_.intern(names);
}

bool X11Connection::selectRawEvents(std::uint32_t mask)
{
    if (!isOpen() || !xinput_) return false;
    struct {
        xcb_input_event_mask_t header;
        std::uint32_t mask;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, mask};
    xcb_input_xi_select_events(connection_, root_, 1, &selection.header);
    flush();
    return true;
}

std::optional<std::uint16_t> X11Connection::xinputEventType(const xcb_generic_event_t& event) const
{
    if (!xinput_ || (event.response_type & 0x7f) != XCB_GE_GENERIC) return std::nullopt;
    const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    if (generic.extension != xinput_->majorOpcode) return std::nullopt;
    return generic.event_type;
}

bool X11Connection::isXFixesEvent(const xcb_generic_event_t& event, std::uint8_t type) const
{
    return xfixes_ && (event.response_type & 0x7f) == xfixes_->firstEvent + type;
}

void X11Connection::flush()
{
    if (!isOpen()) return;
    xcb_flush(connection_);
    checkLost();
    // A reply waited for may have brought events along, which xcb keeps queued where the
    // socket notifier does not see them: read them on the next turn of the event loop.
    if (!reading_ && !readQueued_) {
        readQueued_ = true;
        QMetaObject::invokeMethod(this, &X11Connection::readEvents, Qt::QueuedConnection);
    }
}

void X11Connection::sync()
{
    if (!isOpen()) return;
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    flush();
}

void X11Connection::readEvents()
{
    readQueued_ = false;
    if (!isOpen() || reading_) return;
    QPointer<X11Connection> alive(this);
    reading_ = true;
    while (xcb_generic_event_t* raw = xcb_poll_for_event(connection_)) {
        auto event = reply(raw);
        if (eventHandler_) eventHandler_(*event);
        if (!alive) return;
        if (!isOpen()) break;
    }
    reading_ = false;
    if (checkLost()) return;
    if (batchHandler_) batchHandler_();
}

bool X11Connection::checkLost()
{
    if (!error_.isEmpty() || !connection_) return true;
    const int code = xcb_connection_has_error(connection_);
    if (!code) return false;
    error_ = QStringLiteral("the connection to the X display was lost: %1").arg(connectionError(code));
    qCWarning(lcX11Connection).noquote() << error_;
    notifier_->setEnabled(false);
    if (lostHandler_) lostHandler_();
    return true;
}
