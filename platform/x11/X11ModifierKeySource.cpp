#include "platform/x11/X11ModifierKeySource.h"

#include "platform/SessionType.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11KeyboardMap.h"
#include "platform/x11/X11Session.h"

#include <QLoggingCategory>

#include <xcb/xinput.h>

#include <cstdlib>

Q_LOGGING_CATEGORY(lcChordKeys, "com.ardwent.halvern.chord")

namespace {

constexpr std::uint32_t kRawMask = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE |
                                   XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS;

}  // namespace

std::unique_ptr<ModifierKeySource> ModifierKeySource::onX11(const QByteArray& displayName)
{
    // Only where Qt itself runs on X11: its own connection stays Qt's, ours goes to `displayName`.
    if (!qtX11Root()) {
        qCInfo(lcChordKeys) << "not an X11 session: the Control and Alt chord is not followed";
        return std::make_unique<UnavailableModifierKeySource>();
    }
    return std::make_unique<X11ModifierKeySource>(displayName);
}

X11ModifierKeySource::X11ModifierKeySource(QByteArray displayName, QObject* parent)
    : ModifierKeySource(parent)
    , displayName_(std::move(displayName))
{
}

X11ModifierKeySource::~X11ModifierKeySource() = default;

// XWayland sends raw events only for the keys typed into its own clients' windows.
bool X11ModifierKeySource::hearsEveryWindow() const { return !isWaylandSession(); }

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
    keyboard_ = std::make_unique<X11KeyboardMap>(c);
    connection_ = std::move(connection);
    connection_->setEventHandler([this](const xcb_generic_event_t& event) { handleEvent(&event); });
    connection_->setLostHandler([this] {
        forgetHeld();
        if (!failureLogged_) qCWarning(lcChordKeys) << "lost the X connection: the chord is no longer followed";
        failureLogged_ = true;
    });
    // The round trip makes the selection hold before watching is said to have begun; other
    // clients' requests are not ordered after ours otherwise.
    connection_->selectRawEvents(kRawMask);
    connection_->sync();
    return true;
}

void X11ModifierKeySource::unwatch()
{
    keyboard_.reset();
    connection_.reset();
    forgetHeld();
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
                keyPressed(raw.detail, modifierKeyRole(keyboard_->keysym(raw.detail)));
            }
            break;
        case XCB_INPUT_RAW_KEY_RELEASE: keyReleased(raw.detail); break;
        case XCB_INPUT_RAW_BUTTON_PRESS: buttonPressed(raw.detail); break;
        default: break;
        }
        return;
    }
    keyboard_->followMappingChange(event);
}
