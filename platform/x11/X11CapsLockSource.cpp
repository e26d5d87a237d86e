#include "platform/x11/X11CapsLockSource.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Session.h"
#include "platform/x11/XcbXkb.h"

#include <QLoggingCategory>

#include <cstdlib>

Q_LOGGING_CATEGORY(lcCapsLock, "com.ardwent.halvern.capslock")

std::unique_ptr<CapsLockSource> CapsLockSource::create(const QByteArray& displayName)
{
    // Only where Qt itself runs on X11: its own connection stays Qt's, ours goes to `displayName`.
    if (!qtX11Root()) {
        qCInfo(lcCapsLock) << "not an X11 session: Caps Lock is not followed";
        return std::make_unique<UnavailableCapsLockSource>();
    }
    return std::make_unique<X11CapsLockSource>(displayName);
}

X11CapsLockSource::X11CapsLockSource(QByteArray displayName, QObject* parent)
    : CapsLockSource(parent)
    , displayName_(std::move(displayName))
{
}

X11CapsLockSource::~X11CapsLockSource() = default;

bool X11CapsLockSource::watch()
{
    if (connection_) return true;
    auto connection = std::make_unique<X11Connection>(displayName_);
    xcb_connection_t* c = connection->get();
    const auto fail = [this](const QString& why) {
        if (!failureLogged_) qCWarning(lcCapsLock) << "Caps Lock is not followed:" << why;
        failureLogged_ = true;
        return false;
    };
    if (!connection->isOpen()) return fail(connection->error());
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_xkb_id);
    if (!extension || !extension->present) return fail(QStringLiteral("the X server has no XKEYBOARD extension"));
    xcb_xkb_use_extension_reply_t* use =
        xcb_xkb_use_extension_reply(c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr);
    const bool supported = use && use->supported;
    std::free(use);
    if (!supported) return fail(QStringLiteral("the X server refused the XKEYBOARD version"));

    // Only changes of the locked modifiers: a report per Caps Lock or Num Lock press, none per key.
    xcb_xkb_select_events_details_t details{};
    details.affectState = XCB_XKB_STATE_PART_MODIFIER_LOCK;
    details.stateDetails = XCB_XKB_STATE_PART_MODIFIER_LOCK;
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_xkb_select_events_aux_checked(c, XCB_XKB_ID_USE_CORE_KBD,
                                                               XCB_XKB_EVENT_TYPE_STATE_NOTIFY, 0, 0, 0, 0, &details));
    if (error) {
        const int code = error->error_code;
        std::free(error);
        return fail(QStringLiteral("selecting keyboard state reports failed with X error %1").arg(code));
    }
    // Read after selecting, so no change falls between the reading and the first report.
    xcb_xkb_get_state_reply_t* state =
        xcb_xkb_get_state_reply(c, xcb_xkb_get_state(c, XCB_XKB_ID_USE_CORE_KBD), nullptr);
    if (!state) return fail(QStringLiteral("the keyboard state could not be read"));
    on_ = (state->lockedMods & XCB_MOD_MASK_LOCK) != 0;
    std::free(state);

    xkbFirstEvent_ = extension->first_event;
    connection->setEventHandler([this](const xcb_generic_event_t& event) { handleEvent(&event); });
    connection->setLostHandler([this] {
        if (!failureLogged_) qCWarning(lcCapsLock) << "lost the X connection: Caps Lock is no longer followed";
        failureLogged_ = true;
    });
    connection_ = std::move(connection);
    return true;
}

void X11CapsLockSource::unwatch() { connection_.reset(); }

void X11CapsLockSource::handleEvent(const void* message)
{
    const auto& event = *static_cast<const xcb_generic_event_t*>(message);
    if ((event.response_type & ~0x80) != xkbFirstEvent_) return;
    // The XKEYBOARD events share one code; their kind is the second byte.
    if (event.pad0 != XCB_XKB_STATE_NOTIFY) return;
    const auto& state = reinterpret_cast<const xcb_xkb_state_notify_event_t&>(event);
    on_ = (state.lockedMods & XCB_MOD_MASK_LOCK) != 0;
    emit changed();
}
