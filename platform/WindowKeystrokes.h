#pragma once

#include <QList>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// One key pressed with modifiers held, named by its X keysym ("a" is 0x61).
struct Keystroke {
    enum Modifier : std::uint8_t { shift = 1, control = 2, alt = 4 };
    std::uint8_t modifiers = 0;
    std::uint32_t keysym = 0;

    // A lower-case Latin letter or digit with Alt or Control held; their keysyms are their
    // ASCII codes.
    static Keystroke altPlus(char key) { return {alt, static_cast<std::uint32_t>(key)}; }
    static Keystroke controlPlus(char key) { return {control, static_cast<std::uint32_t>(key)}; }

    friend bool operator==(const Keystroke&, const Keystroke&) = default;
};

// Types keyboard shortcuts into another program's window, the way a user would: the window is
// brought to the front through the window manager, the keys go only once the window manager
// confirms that window active, and the window that was in front before gets the front back.
// Keys are never typed into a window that is not confirmed active. A request may instead insist
// on a target that is in front already: then nothing is ever activated.
//
// One request at a time: a send while another runs is refused (its `done` answers false).
class WindowKeystrokes : public QObject {
    Q_OBJECT
public:
    // Where the front goes once the keys went.
    enum class Afterwards {
        restorePrevious,     // the window that was in front gets it back
        leaveTargetInFront,  // the target stays in front (it shows something the user answers)
        // The front never moves: the keys go only when the target is the active window already;
        // otherwise nothing is typed, nothing is activated, done(false).
        onlyIfAlreadyInFront,
    };
    // Asked once the target is confirmed active, right before the keys go: whether they should.
    using StillValid = std::function<bool()>;
    // True once the keys went; false when nothing was typed.
    using Done = std::function<void(bool sent)>;

    using QObject::QObject;
    ~WindowKeystrokes() override = default;

    virtual bool isAvailable() const = 0;
    // Activates `window`, waits for the window manager to confirm it active, asks `stillValid`,
    // and types `keys` in order. `done` runs on a later turn of the event loop, never inside
    // send(). Not confirmed in time, or `stillValid` false: nothing is typed, the front is given
    // back, done(false).
    virtual void send(std::uint32_t window, const QList<Keystroke>& keys, Afterwards afterwards, StillValid stillValid,
                      Done done) = 0;
    // A request is running.
    virtual bool isBusy() const = 0;
    // Drops the running request: nothing more is typed, the front is given back if it was
    // taken, and its `done` is not called.
    virtual void cancel() = 0;

    // The X11 layer on a connection of its own, or an unavailable one without an X display, without
    // the XTest extension, or in a Wayland session.
    static std::unique_ptr<WindowKeystrokes> create();
};

// No window system to type into: every send answers false.
class UnavailableWindowKeystrokes final : public WindowKeystrokes {
public:
    using WindowKeystrokes::WindowKeystrokes;
    bool isAvailable() const override { return false; }
    void send(std::uint32_t, const QList<Keystroke>&, Afterwards, StillValid, Done done) override
    {
        QMetaObject::invokeMethod(
            this, [done = std::move(done)] { done(false); }, Qt::QueuedConnection);
    }
    bool isBusy() const override { return false; }
    void cancel() override {}
};
