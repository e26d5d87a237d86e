#include "platform/x11/X11WindowKeystrokes.h"

#include "platform/x11/X11Session.h"
#include "platform/x11/XcbExtensionLibraries.h"

#include <QLoggingCategory>
#include <QTimer>

#include <xkbcommon/xkbcommon-keysyms.h>

#include <chrono>
#include <vector>

Q_LOGGING_CATEGORY(lcWindowKeystrokes, "com.ardwent.halvern.keystrokes")

namespace {

// EWMH's source indication of a pager: the window manager obeys it without second-guessing focus
// stealing.
constexpr std::uint32_t kSourcePager = 2;

// The key that holds each modifier down.
constexpr struct {
    Keystroke::Modifier modifier;
    xcb_keysym_t keysym;
} kModifierKeys[] = {
    {Keystroke::control, XKB_KEY_Control_L},
    {Keystroke::alt, XKB_KEY_Alt_L},
    {Keystroke::shift, XKB_KEY_Shift_L},
};

}  // namespace

struct X11WindowKeystrokes::Request {
    std::uint64_t serial = 0;
    xcb_window_t window = XCB_WINDOW_NONE;
    QList<Keystroke> keys;
    Afterwards afterwards = Afterwards::restorePrevious;
    StillValid stillValid;
    Done done;
    xcb_window_t previous = XCB_WINDOW_NONE;  // in front when the request began
    bool activationAsked = false;
};

std::unique_ptr<WindowKeystrokes> WindowKeystrokes::create()
{
    if (isWaylandSession()) {
        qCInfo(lcWindowKeystrokes) << "No shortcuts are typed into other windows: a Wayland session does not let us";
        return std::make_unique<UnavailableWindowKeystrokes>();
    }
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        qCInfo(lcWindowKeystrokes) << "No shortcuts are typed into other windows: no X display";
        return std::make_unique<UnavailableWindowKeystrokes>();
    }
    return std::make_unique<X11WindowKeystrokes>(display);
}

X11WindowKeystrokes::X11WindowKeystrokes(const QByteArray& displayName, ArmTimeout armTimeout, QObject* parent)
    : WindowKeystrokes(parent)
    , connection_(displayName, X11Connection::Opening::onOpen)
    , armTimeout_(std::move(armTimeout))
{
    if (!armTimeout_) {
        armTimeout_ = [this](double seconds, std::function<void()> fire) {
            QTimer::singleShot(std::chrono::milliseconds(qRound64(seconds * 1000)), this, std::move(fire));
        };
    }
}

X11WindowKeystrokes::~X11WindowKeystrokes() = default;

const X11Connection& X11WindowKeystrokes::opened() const
{
    const_cast<X11WindowKeystrokes*>(this)->open();
    return connection_;
}

void X11WindowKeystrokes::open()
{
    if (connection_.isOpen() || !connection_.error().isEmpty()) return;
    if (!connection_.open()) {
        qCInfo(lcWindowKeystrokes).noquote() << "No shortcuts are typed into other windows:" << connection_.error();
        return;
    }
    hasXTest_ = xcbTest().isOn(connection_.get());
    keyboard_ = std::make_unique<X11KeyboardMap>(connection_.get());
    connection_.setEventHandler([this](const xcb_generic_event_t& event) { handle(event); });
    connection_.setLostHandler([this] {
        qCWarning(lcWindowKeystrokes) << "No more shortcuts are typed: the X connection was lost";
        if (running_) finish(false);
    });
    connection_.intern({"_NET_ACTIVE_WINDOW"});
    if (!hasXTest_) qCInfo(lcWindowKeystrokes) << "No shortcuts are typed into other windows:" << error();
}

QString X11WindowKeystrokes::error() const
{
    if (!opened().isOpen()) return connection_.error();
    return hasXTest_ ? QString() : QStringLiteral("the X display has no XTest extension");
}

void X11WindowKeystrokes::send(std::uint32_t window, const QList<Keystroke>& keys, Afterwards afterwards,
                               StillValid stillValid, Done done)
{
    if (!isAvailable() || running_ || window == XCB_WINDOW_NONE) {
        answerLater(std::move(done), false);
        return;
    }
    running_ = std::make_unique<Request>(
        Request{++serial_, window, keys, afterwards, std::move(stillValid), std::move(done), XCB_WINDOW_NONE, false});
    // Selected before reading, so that no activation between the read and the request is missed.
    selectRootChanges(true);
    // While the front is being given back, the window it goes to is the one in front: the
    // window manager will bring it there before anything asked after.
    running_->previous = givingBackTo_ != XCB_WINDOW_NONE ? givingBackTo_ : readActiveWindow();
    const std::uint64_t serial = running_->serial;
    const bool strict = afterwards == Afterwards::onlyIfAlreadyInFront;
    if (running_->previous == window) {
        // Already in front: the keys go on the next turn, as they would after a confirmation.
        QMetaObject::invokeMethod(
            this,
            [this, serial, strict] {
                if (!running_ || running_->serial != serial) return;
                // The front may have moved since: a request that must not activate looks again.
                if (strict && readActiveWindow() != running_->window) {
                    finish(false);
                    return;
                }
                confirmed();
            },
            Qt::QueuedConnection);
        return;
    }
    if (strict) {
        qCInfo(lcWindowKeystrokes) << "The window is not in front; no keys typed";
        finish(false);
        return;
    }
    requestActivation(window, running_->previous);
    running_->activationAsked = true;
    armTimeout_(kConfirmSeconds, [this, serial] {
        if (!running_ || running_->serial != serial) return;
        qCInfo(lcWindowKeystrokes) << "The window manager did not bring the window to the front in time; no keys typed";
        finish(false);
    });
}

void X11WindowKeystrokes::cancel()
{
    if (!running_) return;
    running_->done = nullptr;
    finish(false);
}

void X11WindowKeystrokes::handle(const xcb_generic_event_t& event)
{
    if (keyboard_) keyboard_->followMappingChange(event);
    if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return;
    if (!running_ && givingBackTo_ == XCB_WINDOW_NONE) return;
    const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
    if (notify.window != connection_.root() || notify.atom != connection_.atom("_NET_ACTIVE_WINDOW")) return;
    const xcb_window_t active = readActiveWindow();
    if (givingBackTo_ != XCB_WINDOW_NONE && active == givingBackTo_) endGivingBack();
    if (running_ && active == running_->window) confirmed();
}

xcb_window_t X11WindowKeystrokes::readActiveWindow()
{
    const std::optional<X11Connection::Property> value =
        connection_.readProperty(connection_.root(), connection_.atom("_NET_ACTIVE_WINDOW"), 4);
    const std::optional<std::uint32_t> window = value ? WindowProperties::windowId(*value) : std::nullopt;
    return window.value_or(XCB_WINDOW_NONE);
}

void X11WindowKeystrokes::requestActivation(xcb_window_t window, xcb_window_t current)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = connection_.atom("_NET_ACTIVE_WINDOW");
    message.data.data32[0] = kSourcePager;
    message.data.data32[1] = XCB_CURRENT_TIME;
    message.data.data32[2] = current;
    xcb_send_event(connection_.get(), 0, connection_.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    connection_.flush();
}

void X11WindowKeystrokes::selectRootChanges(bool on)
{
    const std::uint32_t mask = on ? XCB_EVENT_MASK_PROPERTY_CHANGE : 0;
    xcb_change_window_attributes(connection_.get(), connection_.root(), XCB_CW_EVENT_MASK, &mask);
    connection_.flush();
}

void X11WindowKeystrokes::confirmed()
{
    const bool valid = !running_->stillValid || running_->stillValid();
    // stillValid may have cancelled the request.
    if (!running_) return;
    finish(valid && type(running_->keys));
}

bool X11WindowKeystrokes::type(const QList<Keystroke>& keys)
{
    const auto codeOf = [this](xcb_keysym_t keysym) -> std::optional<xcb_keycode_t> {
        const std::vector<xcb_keycode_t> codes = keyboard_->keycodes(keysym);
        return codes.empty() ? std::nullopt : std::optional(codes.front());
    };
    // Every key is looked up before any is pressed, so a missing one types nothing at all.
    struct Stroke {
        std::vector<xcb_keycode_t> modifiers;
        xcb_keycode_t key = 0;
    };
    std::vector<Stroke> strokes;
    for (const Keystroke& keystroke : keys) {
        Stroke stroke;
        for (const auto& [modifier, keysym] : kModifierKeys) {
            if (!(keystroke.modifiers & modifier)) continue;
            const std::optional<xcb_keycode_t> code = codeOf(keysym);
            if (!code) return false;
            stroke.modifiers.push_back(*code);
        }
        const std::optional<xcb_keycode_t> key = codeOf(keystroke.keysym);
        if (!key) return false;
        stroke.key = *key;
        strokes.push_back(std::move(stroke));
    }
    xcb_connection_t* c = connection_.get();
    const auto fake = [&](std::uint8_t type, xcb_keycode_t code) {
        xcbTest().xcb_test_fake_input(c, type, code, XCB_CURRENT_TIME, connection_.root(), 0, 0, 0);
    };
    for (const Stroke& stroke : strokes) {
        for (const xcb_keycode_t code : stroke.modifiers) fake(XCB_KEY_PRESS, code);
        fake(XCB_KEY_PRESS, stroke.key);
        fake(XCB_KEY_RELEASE, stroke.key);
        for (auto code = stroke.modifiers.rbegin(); code != stroke.modifiers.rend(); ++code)
            fake(XCB_KEY_RELEASE, *code);
    }
    // The server has handled the keys before the front is asked to move back.
    connection_.sync();
    return true;
}

void X11WindowKeystrokes::finish(bool sent)
{
    std::unique_ptr<Request> request = std::move(running_);
    if (connection_.isOpen()) {
        const bool giveBack = !sent || request->afterwards == Afterwards::restorePrevious;
        if (giveBack && request->activationAsked && request->previous != XCB_WINDOW_NONE &&
            request->previous != request->window) {
            requestActivation(request->previous, request->window);
            followGivingBack(request->previous);
        } else if (givingBackTo_ == XCB_WINDOW_NONE) {
            selectRootChanges(false);
        }
    }
    if (request->done) answerLater(std::move(request->done), sent);
}

void X11WindowKeystrokes::followGivingBack(xcb_window_t window)
{
    givingBackTo_ = window;
    const std::uint64_t serial = ++givingBackSerial_;
    // The root's changes stay selected; a front that never comes back is forgotten in time.
    armTimeout_(kConfirmSeconds, [this, serial] {
        if (givingBackSerial_ == serial && givingBackTo_ != XCB_WINDOW_NONE) endGivingBack();
    });
}

void X11WindowKeystrokes::endGivingBack()
{
    givingBackTo_ = XCB_WINDOW_NONE;
    if (!running_ && connection_.isOpen()) selectRootChanges(false);
}

void X11WindowKeystrokes::answerLater(Done done, bool sent)
{
    if (!done) return;
    QMetaObject::invokeMethod(
        this, [done = std::move(done), sent] { done(sent); }, Qt::QueuedConnection);
}
