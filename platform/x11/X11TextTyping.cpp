#include "platform/x11/X11TextTyping.h"

#include "platform/x11/X11Session.h"
#include "platform/x11/XcbExtensionLibraries.h"

#include <QLoggingCategory>

#include <xcb/xcb_keysyms.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcTextTyping, "com.ardwent.halvern.typing")

}  // namespace

std::unique_ptr<TextTyping> TextTyping::create()
{
    if (isWaylandSession()) {
        qCInfo(lcTextTyping) << "No text is typed: a Wayland session does not let us";
        return std::make_unique<UnavailableTextTyping>();
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        qCInfo(lcTextTyping) << "No text is typed: no X display";
        return std::make_unique<UnavailableTextTyping>();
    }
    auto typing = std::make_unique<X11TextTyping>();
    if (!typing->isAvailable()) {
        qCInfo(lcTextTyping).noquote() << "No text is typed:" << typing->error();
        return std::make_unique<UnavailableTextTyping>();
    }
    return typing;
}

X11TextTyping::X11TextTyping(const QByteArray& displayName)
    : connection_(displayName)
{
    if (!connection_.isOpen()) return;
    hasXTest_ = xcbTest().isOn(connection_.get());
    keyboard_ = std::make_unique<X11KeyboardMap>(connection_.get());
    connection_.setEventHandler([this](const xcb_generic_event_t& event) { keyboard_->followMappingChange(event); });
}

X11TextTyping::~X11TextTyping()
{
    if (!connection_.isOpen()) return;
    for (const auto& [code, keysym] : mapped_) setMapping(code, XCB_NO_SYMBOL);
    if (!mapped_.empty()) connection_.sync();
}

QString X11TextTyping::error() const
{
    if (!connection_.isOpen()) return connection_.error();
    if (!hasXTest_) return QStringLiteral("the X server lacks the XTEST extension");
    return {};
}

xcb_keysym_t X11TextTyping::keysymOf(char32_t character)
{
    if ((character >= 0x20 && character <= 0x7e) || (character >= 0xa0 && character <= 0xff)) return character;
    return 0x01000000u + character;
}

std::optional<X11TextTyping::Key> X11TextTyping::keyFor(xcb_keysym_t keysym)
{
    for (const auto& [code, mappedKeysym] : mapped_) {
        if (mappedKeysym == keysym) {
            std::erase(recent_, code);
            recent_.push_back(code);
            return Key{code, false};
        }
    }
    // A key of the keyboard whose first or Shift level gives it (not another group's).
    for (const xcb_keycode_t code : keyboard_->keycodes(keysym)) {
        if (mapped_.count(code)) continue;
        for (const int level : {0, 1}) {
            if (keyboard_->keysymAt(code, level) == keysym) return Key{code, level == 1};
        }
    }
    if (const std::optional<xcb_keycode_t> spare = spareFor(keysym)) return Key{*spare, false};
    return std::nullopt;
}

void X11TextTyping::findSpares()
{
    sparesFound_ = true;
    const xcb_setup_t* setup = xcb_get_setup(connection_.get());
    for (int code = setup->max_keycode; code >= setup->min_keycode; --code) {
        bool empty = true;
        for (int level = 0; level < 4 && empty; ++level)
            empty = keyboard_->keysymAt(xcb_keycode_t(code), level) == XCB_NO_SYMBOL;
        if (empty) spares_.push_back(xcb_keycode_t(code));
        if (spares_.size() >= 16) break;
    }
}

std::optional<xcb_keycode_t> X11TextTyping::spareFor(xcb_keysym_t keysym)
{
    if (!sparesFound_) findSpares();
    xcb_keycode_t code = 0;
    if (!spares_.empty()) {
        code = spares_.back();
        spares_.pop_back();
    } else if (!recent_.empty()) {
        code = recent_.front();
        recent_.erase(recent_.begin());
    } else {
        return std::nullopt;
    }
    setMapping(code, keysym);
    mapped_[code] = keysym;
    recent_.push_back(code);
    return code;
}

void X11TextTyping::setMapping(xcb_keycode_t code, xcb_keysym_t keysym)
{
    const xcb_keysym_t keysyms[2] = {keysym, keysym};
    xcb_change_keyboard_mapping(connection_.get(), 1, code, 2, keysyms);
}

bool X11TextTyping::type(const QString& text)
{
    if (!isAvailable()) return false;
    xcb_connection_t* c = connection_.get();
    const auto fake = [&](std::uint8_t type, xcb_keycode_t code) {
        xcbTest().xcb_test_fake_input(c, type, code, XCB_CURRENT_TIME, connection_.root(), 0, 0, 0);
    };
    const std::vector<xcb_keycode_t> shiftCodes = keyboard_->keycodes(XKB_KEY_Shift_L);
    bool typedAll = true;
    for (const char32_t character : text.toUcs4()) {
        const std::optional<Key> key = keyFor(keysymOf(character));
        if (!key || (key->shift && shiftCodes.empty())) {
            typedAll = false;
            break;
        }
        if (key->shift) fake(XCB_KEY_PRESS, shiftCodes.front());
        fake(XCB_KEY_PRESS, key->code);
        fake(XCB_KEY_RELEASE, key->code);
        if (key->shift) fake(XCB_KEY_RELEASE, shiftCodes.front());
    }
    // The server has the events (and any mapping they need) before this returns.
    connection_.sync();
    return typedAll;
}
