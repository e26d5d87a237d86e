#include "platform/X11ModifierKeySource.h"

#include "platform/X11Connection.h"
#include "platform/X11Session.h"
#include "platform/XcbXkb.h"

#include <QLoggingCategory>

#include <xcb/xinput.h>
#include <xkbcommon/xkbcommon-x11.h>

#include <cstdlib>

Q_LOGGING_CATEGORY(lcChordKeys, "com.ardwent.halvern.chord")

namespace {

constexpr std::uint32_t kRawMask = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE |
                                   XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS;

// The keymap is read again when a keyboard with other keycodes takes over or the mapping changes.
constexpr std::uint16_t kKeymapEvents = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
constexpr std::uint16_t kMapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                                    XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS |
                                    XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
                                    XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;

}  // namespace

std::unique_ptr<ModifierKeySource> ModifierKeySource::create(const QByteArray& displayName)
{
    // Only where Qt itself runs on X11: its own connection stays Qt's, ours goes to `displayName`.
    if (!qtX11Root()) {
        qCInfo(lcChordKeys) << "not an X11 session: the Control and Alt chord is not followed";
        return std::make_unique<UnavailableModifierKeySource>();
    }
    return std::make_unique<X11ModifierKeySource>(displayName);
}

void X11ModifierKeySource::KeymapDeleter::operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }

void X11ModifierKeySource::ContextDeleter::operator()(xkb_context* context) const { xkb_context_unref(context); }

X11ModifierKeySource::X11ModifierKeySource(QByteArray displayName, QObject* parent)
    : ModifierKeySource(parent)
    , displayName_(std::move(displayName))
{
}

X11ModifierKeySource::~X11ModifierKeySource() = default;

bool X11ModifierKeySource::fail(const QString& why)
{
    if (!failureLogged_) qCWarning(lcChordKeys).noquote() << "the Control and Alt chord is not followed:" << why;
    failureLogged_ = true;
    return false;
}

bool X11ModifierKeySource::watch()
{
    if (connection_) return true;
    auto connection = std::make_unique<X11Connection>(displayName_);
    if (!connection->isOpen()) return fail(connection->error());
    const std::optional<X11Connection::Extension>& xinput = connection->xinput();
    if (!xinput || !xinput->version.atLeast(2, 2)) return fail(QStringLiteral("the X server lacks XInput 2.2"));
    xcb_connection_t* c = connection->get();
    if (!xkb_x11_setup_xkb_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &xkbFirstEvent_,
                                     nullptr)) {
        return fail(QStringLiteral("the X server has no usable XKEYBOARD extension"));
    }
    xcb_xkb_select_events_details_t details{};
    details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_xkb_select_events_aux_checked(c, XCB_XKB_ID_USE_CORE_KBD, kKeymapEvents, 0, 0,
                                                               kMapParts, kMapParts, &details));
    if (error) {
        const int code = error->error_code;
        std::free(error);
        return fail(QStringLiteral("selecting keymap reports failed with X error %1").arg(code));
    }
    context_.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (!context_) return fail(QStringLiteral("no keymap context"));
    connection_ = std::move(connection);
    if (!loadKeymap()) {
        connection_.reset();
        return fail(QStringLiteral("the keyboard's keymap could not be read"));
    }
    connection_->setEventHandler([this](const xcb_generic_event_t& event) { handleEvent(&event); });
    connection_->setLostHandler([this] {
        forgetHeld();
        if (!failureLogged_) qCWarning(lcChordKeys) << "lost the X connection: the chord is no longer followed";
        failureLogged_ = true;
    });
    // Selected last: no key is read before the keymap that names it. The round trip makes the
    // selection hold before watching is said to have begun; other clients' requests are not
    // ordered after ours otherwise.
    connection_->selectRawEvents(kRawMask);
    connection_->sync();
    return true;
}

void X11ModifierKeySource::unwatch()
{
    connection_.reset();
    keymap_.reset();
    forgetHeld();
}

bool X11ModifierKeySource::loadKeymap()
{
    xcb_connection_t* c = connection_->get();
    const std::int32_t device = xkb_x11_get_core_keyboard_device_id(c);
    if (device < 0) return false;
    xkb_keymap* keymap = xkb_x11_keymap_new_from_device(context_.get(), c, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    // A keymap that cannot be read now keeps the one read before.
    if (!keymap) return false;
    keymap_.reset(keymap);
    return true;
}

std::uint32_t X11ModifierKeySource::keysym(std::uint32_t keycode) const
{
    // The key's symbol at the base level of the first layout: what the key is, whatever else is held.
    const xkb_keysym_t* symbols = nullptr;
    if (!keymap_ || xkb_keymap_key_get_syms_by_level(keymap_.get(), keycode, 0, 0, &symbols) < 1) {
        return XKB_KEY_NoSymbol;
    }
    return symbols[0];
}

void X11ModifierKeySource::handleEvent(const void* message)
{
    const auto& event = *static_cast<const xcb_generic_event_t*>(message);
    if (const std::optional<std::uint16_t> type = connection_->xinputEventType(event)) {
        // Key and button events share one layout.
        const auto& raw = reinterpret_cast<const xcb_input_raw_key_press_event_t&>(event);
        switch (*type) {
        case XCB_INPUT_RAW_KEY_PRESS:
            if (!(raw.flags & XCB_INPUT_KEY_EVENT_FLAGS_KEY_REPEAT)) {
                keyPressed(raw.detail, modifierKeyRole(keysym(raw.detail)));
            }
            break;
        case XCB_INPUT_RAW_KEY_RELEASE: keyReleased(raw.detail); break;
        case XCB_INPUT_RAW_BUTTON_PRESS: buttonPressed(raw.detail); break;
        default: break;
        }
        return;
    }
    if ((event.response_type & 0x7f) != xkbFirstEvent_) return;
    // The XKEYBOARD events share one code; their kind is the second byte.
    if (event.pad0 == XCB_XKB_NEW_KEYBOARD_NOTIFY || event.pad0 == XCB_XKB_MAP_NOTIFY) loadKeymap();
}
