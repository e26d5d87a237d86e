#include "platform/x11/X11WheelNotches.h"

#include "platform/x11/X11Session.h"

#include <QCoreApplication>
#include <QInputDevice>

#include <xcb/xinput.h>

namespace {

constexpr std::uint8_t kWheelAway = 4;
constexpr std::uint8_t kWheelTowards = 5;

std::optional<int> wheelSteps(std::uint32_t button)
{
    if (button == kWheelAway) return 1;
    if (button == kWheelTowards) return -1;
    return std::nullopt;
}

// The modifier keys of an X modifier state, with the usual modifier map (Alt on Mod1, Super on
// Mod4), as Qt reads them.
Qt::KeyboardModifiers modifiersOf(std::uint32_t state)
{
    Qt::KeyboardModifiers modifiers;
    modifiers.setFlag(Qt::ShiftModifier, state & XCB_MOD_MASK_SHIFT);
    modifiers.setFlag(Qt::ControlModifier, state & XCB_MOD_MASK_CONTROL);
    modifiers.setFlag(Qt::AltModifier, state & XCB_MOD_MASK_1);
    modifiers.setFlag(Qt::MetaModifier, state & XCB_MOD_MASK_4);
    return modifiers;
}

double fromFixed(xcb_input_fp1616_t value) { return value / 65536.0; }

const QInputDevice* deviceWithId(std::uint16_t id)
{
    if (id == 0) return nullptr;
    for (const QInputDevice* device : QInputDevice::devices()) {
        if (device->systemId() == id) return device;
    }
    return nullptr;
}

}  // namespace

std::optional<WheelButtonPress> readWheelButtonPress(const xcb_generic_event_t& event, std::uint8_t xinputOpcode)
{
    const std::uint8_t type = event.response_type & 0x7f;
    if (type == XCB_BUTTON_PRESS) {
        const auto& press = reinterpret_cast<const xcb_button_press_event_t&>(event);
        const std::optional<int> steps = wheelSteps(press.detail);
        if (!steps) return std::nullopt;
        return WheelButtonPress{.window = press.event,
                                .x = double(press.event_x),
                                .y = double(press.event_y),
                                .steps = *steps,
                                .timeMs = press.time,
                                .device = 0,
                                .modifiers = modifiersOf(press.state)};
    }
    if (type != XCB_GE_GENERIC || xinputOpcode == 0) return std::nullopt;
    const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    if (generic.extension != xinputOpcode || generic.event_type != XCB_INPUT_BUTTON_PRESS) return std::nullopt;
    const auto& press = reinterpret_cast<const xcb_input_button_press_event_t&>(event);
    const std::optional<int> steps = wheelSteps(press.detail);
    if (!steps || press.deviceid == press.sourceid) return std::nullopt;
    return WheelButtonPress{.window = press.event,
                            .x = fromFixed(press.event_x),
                            .y = fromFixed(press.event_y),
                            .steps = *steps,
                            .timeMs = press.time,
                            .device = press.sourceid,
                            .modifiers = modifiersOf(press.mods.effective)};
}

std::unique_ptr<WheelNotches> WheelNotches::create()
{
    const std::optional<QtX11Root> x11 = qtX11Root();
    if (!x11) return std::make_unique<UnavailableWheelNotches>();
    return std::make_unique<X11WheelNotches>(x11->connection, isWaylandSession());
}

X11WheelNotches::X11WheelNotches(xcb_connection_t* qtConnection, bool xwayland, QObject* parent)
    : WheelNotches(parent)
    , xwayland_(xwayland)
{
    const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(qtConnection, &xcb_input_id);
    xinputOpcode_ = xinput && xinput->present ? xinput->major_opcode : 0;
    if (QCoreApplication* app = QCoreApplication::instance()) app->installNativeEventFilter(this);
}

X11WheelNotches::~X11WheelNotches()
{
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

bool X11WheelNotches::reportsWheelOf(const QInputDevice* device) const
{
    return xwayland_ || !device || device->type() != QInputDevice::DeviceType::TouchPad;
}

bool X11WheelNotches::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !message) return false;
    const std::optional<WheelButtonPress> press =
        readWheelButtonPress(*static_cast<const xcb_generic_event_t*>(message), xinputOpcode_);
    if (!press) return false;
    emit notched(WheelNotch{press->window, QPointF(press->x, press->y), press->steps, press->timeMs, press->modifiers,
                            deviceWithId(press->device)});
    return false;  // Qt reads the press as it does
}
