#include "platform/x11/X11TouchpadGestures.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Session.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <xcb/xinput.h>

#include <cstdlib>

Q_LOGGING_CATEGORY(lcTouchpad, "com.ardwent.halvern.trackpad")

namespace {

// The swipe events' bits in an XI2 event mask: 30 and 31 in the first word, 32 in the second.
constexpr std::uint32_t kSwipeMaskLow = (1u << XCB_INPUT_GESTURE_SWIPE_BEGIN) | (1u << XCB_INPUT_GESTURE_SWIPE_UPDATE);
constexpr std::uint32_t kSwipeMaskHigh = 1u << (XCB_INPUT_GESTURE_SWIPE_END - 32);

double fromFixed(xcb_input_fp1616_t value) { return value / 65536.0; }

}  // namespace

std::optional<GestureSwipeReport> readGestureSwipe(const xcb_generic_event_t& event, std::uint8_t xinputOpcode)
{
    if ((event.response_type & 0x7f) != XCB_GE_GENERIC) return std::nullopt;
    const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    if (generic.extension != xinputOpcode) return std::nullopt;
    GestureSwipeReport report;
    switch (generic.event_type) {
    case XCB_INPUT_GESTURE_SWIPE_BEGIN: report.phase = GestureSwipeReport::Phase::begin; break;
    case XCB_INPUT_GESTURE_SWIPE_UPDATE: report.phase = GestureSwipeReport::Phase::update; break;
    case XCB_INPUT_GESTURE_SWIPE_END: report.phase = GestureSwipeReport::Phase::end; break;
    default: return std::nullopt;
    }
    const auto& swipe = reinterpret_cast<const xcb_input_gesture_swipe_begin_event_t&>(event);
    report.fingers = swipe.detail;
    report.dy = fromFixed(swipe.delta_unaccel_y);
    report.timeMs = swipe.time;
    return report;
}

std::unique_ptr<TouchpadGestures> TouchpadGestures::create(const QByteArray& displayName)
{
    const std::optional<QtX11Root> x11 = qtX11Root();
    if (!x11) {
        qCInfo(lcTouchpad) << "not an X11 session: touchpad swipes are not followed";
        return std::make_unique<UnavailableTouchpadGestures>();
    }
    return std::make_unique<X11TouchpadGestures>(displayName, x11->connection);
}

X11TouchpadGestures::X11TouchpadGestures(QByteArray displayName, xcb_connection_t* qtConnection, QObject* parent)
    : TouchpadGestures(parent)
    , displayName_(std::move(displayName))
    , qtConnection_(qtConnection)
{
}

X11TouchpadGestures::~X11TouchpadGestures() { unwatch(); }

bool X11TouchpadGestures::fail(const QString& why)
{
    if (!failureLogged_) qCInfo(lcTouchpad).noquote() << "touchpad swipes are not followed:" << why;
    failureLogged_ = true;
    return false;
}

bool X11TouchpadGestures::watch()
{
    if (connection_) return true;
    auto connection = std::make_unique<X11Connection>(displayName_);
    if (!connection->isOpen()) return fail(connection->error());
    const std::optional<X11Connection::Extension>& xinput = connection->xinput();
    if (!xinput) return fail(QStringLiteral("the X server lacks XInput 2"));
    // Swipes are reported only to clients that announced 2.4, as the connection did.
    const X11Connection::Version agreed = xinput->version;
    xcb_connection_t* c = connection->get();
    if (!agreed.atLeast(2, 4)) {
        return fail(
            QStringLiteral("the X server has XInput %1.%2, swipes need 2.4").arg(agreed.major).arg(agreed.minor));
    }
    struct {
        xcb_input_event_mask_t header;
        std::uint32_t mask[2];
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 2}, {kSwipeMaskLow, kSwipeMaskHigh}};
    if (xcb_generic_error_t* error =
            xcb_request_check(c, xcb_input_xi_select_events_checked(c, connection->root(), 1, &selection.header))) {
        const int code = error->error_code;
        std::free(error);
        return fail(QStringLiteral("selecting swipes failed with X error %1").arg(code));
    }
    const std::uint8_t opcode = xinput->majorOpcode;
    connection->setEventHandler([this, opcode](const xcb_generic_event_t& event) { handle(event, opcode); });
    connection->setLostHandler([this] { fail(QStringLiteral("the X connection was lost")); });
    connection_ = std::move(connection);

    if (qtConnection_) {
        const xcb_query_extension_reply_t* qtXinput = xcb_get_extension_data(qtConnection_, &xcb_input_id);
        qtXinputOpcode_ = qtXinput && qtXinput->present ? qtXinput->major_opcode : 0;
        if (QCoreApplication* app = QCoreApplication::instance(); app && qtXinputOpcode_) {
            app->installNativeEventFilter(this);
        }
    }
    return true;
}

void X11TouchpadGestures::unwatch()
{
    if (qtXinputOpcode_) {
        if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
        qtXinputOpcode_ = 0;
    }
    connection_.reset();
    contacts_.end();
}

bool X11TouchpadGestures::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !message) return false;
    handle(*static_cast<const xcb_generic_event_t*>(message), qtXinputOpcode_);
    return false;  // Qt's windows see the swipe too
}

void X11TouchpadGestures::handle(const xcb_generic_event_t& event, std::uint8_t xinputOpcode)
{
    const std::optional<GestureSwipeReport> report = readGestureSwipe(event, xinputOpcode);
    if (!report) return;
    switch (report->phase) {
    case GestureSwipeReport::Phase::begin: deliver(contacts_.begin(report->fingers, report->timeMs)); break;
    case GestureSwipeReport::Phase::update:
        deliver(contacts_.update(report->fingers, report->dy, report->timeMs));
        break;
    case GestureSwipeReport::Phase::end: deliver(contacts_.end()); break;
    }
}
