#pragma once

#include "platform/WindowKeystrokes.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11KeyboardMap.h"

#include <QByteArray>

#include <memory>

// Shortcuts typed into a window on an X11 display, through a connection of its own. The window
// manager is asked to activate the target with a _NET_ACTIVE_WINDOW message (as a pager asks;
// never for Afterwards::onlyIfAlreadyInFront, which reads the active window instead);
// the keys wait for the root's PropertyNotify of _NET_ACTIVE_WINDOW naming the target, at most
// 0.6 s, and are then typed with XTest (modifiers down, key down, key up, modifiers up), keysyms
// looked up in the current keyboard mapping. The front given back after a request may still be
// on its way when the next request comes: that request counts the window being given the front
// as the one in front, so its keys wait for the target to come back. Root events are selected
// only while a request runs or the front is being given back.
class X11WindowKeystrokes final : public WindowKeystrokes {
    Q_OBJECT
public:
    // Runs `fire` once, `seconds` from now. Requests end otherwise too: a late fire of an ended
    // request does nothing.
    using ArmTimeout = std::function<void(double seconds, std::function<void()> fire)>;
    static constexpr double kConfirmSeconds = 0.6;

    // Connects to `displayName` ($DISPLAY when empty) when it is first asked: no shortcut is
    // typed in most sessions. Check isAvailable() before use. Without `armTimeout`, a timer of
    // this object's.
    explicit X11WindowKeystrokes(const QByteArray& displayName = {}, ArmTimeout armTimeout = {},
                                 QObject* parent = nullptr);
    ~X11WindowKeystrokes() override;

    // Connected, with the XTest extension.
    bool isAvailable() const override { return opened().isOpen() && hasXTest_; }
    QString error() const;
    void send(std::uint32_t window, const QList<Keystroke>& keys, Afterwards afterwards, StillValid stillValid,
              Done done) override;
    bool isBusy() const override { return running_ != nullptr; }
    void cancel() override;

private:
    struct Request;

    // The connection, opened with the first question, which is const to those who ask; the
    // object itself never is.
    const X11Connection& opened() const;
    void open();

    void handle(const xcb_generic_event_t& event);
    xcb_window_t readActiveWindow();
    // Asks the window manager to bring `window` to the front.
    void requestActivation(xcb_window_t window, xcb_window_t current);
    void selectRootChanges(bool on);
    // The target is active: type the keys when the request still holds.
    void confirmed();
    // Types every keystroke; false, typing nothing, when a key is missing from the mapping.
    bool type(const QList<Keystroke>& keys);
    // Ends the running request, giving the front back unless the keys went and the target stays.
    void finish(bool sent);
    // The front asked back for `window`, followed until it is there (at most kConfirmSeconds).
    void followGivingBack(xcb_window_t window);
    void endGivingBack();
    // Answers `done` on a later turn.
    void answerLater(Done done, bool sent);

    X11Connection connection_;
    std::unique_ptr<X11KeyboardMap> keyboard_;
    ArmTimeout armTimeout_;
    bool hasXTest_ = false;
    std::unique_ptr<Request> running_;
    std::uint64_t serial_ = 0;
    xcb_window_t givingBackTo_ = XCB_WINDOW_NONE;  // asked back to the front, not there yet
    std::uint64_t givingBackSerial_ = 0;
};
