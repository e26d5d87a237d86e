#pragma once

#include <QObject>

#include <cstdint>
#include <memory>
#include <set>

// A key combination taken from the whole desktop: the key, named by its keysym, with exactly
// these modifiers (Caps Lock and Num Lock do not count).
struct HotKey {
    std::uint32_t keysym = 0;
    Qt::KeyboardModifiers modifiers;  // among Shift, Control, Alt and Meta (the Super key)
};

// Global hot keys registered under ids chosen by the owner; a press of one (not its auto-repeats
// nor its release) comes as `pressed` with its id. A combination another program holds cannot
// be registered. All on the GUI thread.
class HotKeyGrab : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~HotKeyGrab() override = default;

    virtual bool isAvailable() const = 0;
    // Whether a key typed into any window reaches the grab; false where only the keys typed into
    // XWayland's clients do (a Wayland session without KDE's shortcut service).
    virtual bool hearsEveryWindow() const = 0;
    // Takes `key` under `id`, replacing what `id` held; false when it cannot be taken.
    virtual bool grab(int id, HotKey key) = 0;
    virtual void ungrab(int id) = 0;

    // In a Wayland session where KDE's global shortcut service runs, actions of the app's
    // component there (the service sees the keys typed into every window); else onX11().
    static std::unique_ptr<HotKeyGrab> create();
    // Passive key grabs on the application's own X connection where Qt runs on X11 (in a
    // Wayland session XWayland's, which sees only the keys typed into its own clients), else a
    // grab that takes nothing (said once in the log).
    static std::unique_ptr<HotKeyGrab> onX11();

signals:
    void pressed(int id);
};

// No way to take a key: no combination can be taken.
class UnavailableHotKeyGrab final : public HotKeyGrab {
public:
    using HotKeyGrab::HotKeyGrab;
    bool isAvailable() const override { return false; }
    bool hearsEveryWindow() const override { return false; }
    bool grab(int, HotKey) override { return false; }
    void ungrab(int) override {}
};
