#pragma once

#include <QByteArray>
#include <QObject>

#include <cstdint>
#include <map>
#include <memory>

// What a key does for a chord made of modifier keys alone.
enum class ModifierKeyRole {
    control,        // Control_L, Control_R
    option,         // Alt_L, Alt_R
    otherModifier,  // Shift, Super, Hyper, Meta, the level 3 and level 5 shifts
    lock,           // Caps Lock, Num Lock, Scroll Lock: neither part of a chord nor breaking one
    plain,          // any other key: pressing it breaks a chord in progress
};

// The role of the key that types `keysym` at its base level.
ModifierKeyRole modifierKeyRole(std::uint32_t keysym);

// Which kinds of modifier keys are down after a change.
struct HeldModifierKeys {
    bool control = false;
    bool option = false;
    bool other = false;

    bool operator==(const HeldModifierKeys&) const = default;
};

// The modifier keys held all over the desktop, followed from every key press and release
// (auto-repeats left out): `changed` after each press or release that changes which modifier
// keys are down, `interrupted` for a press of a plain key or of the left or right mouse button.
// The wheel, the locks and releases of plain keys say nothing. All on the GUI thread.
class ModifierKeySource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ModifierKeySource() override = default;

    // Whether the keys can be followed at all in this session.
    virtual bool isAvailable() const = 0;
    // Whether the keys typed into any window are followed; false where only those typed into
    // XWayland's clients are (a Wayland session without KDE's shortcut service).
    virtual bool hearsEveryWindow() const = 0;
    // Starts following the keys; false when they cannot be followed.
    virtual bool watch() = 0;
    virtual void unwatch() = 0;

    HeldModifierKeys held() const;

    // In a Wayland session where KDE's global shortcut service runs, the chord's keys as
    // shortcuts there (which see every window's keys); else onX11().
    static std::unique_ptr<ModifierKeySource> create(const QByteArray& displayName = {});
    // XInput 2 raw events on a connection of its own to `displayName` ($DISPLAY when empty)
    // where Qt runs on X11 (in a Wayland session XWayland's: its own clients' keys only), else
    // a source that reports nothing (said once in the log).
    static std::unique_ptr<ModifierKeySource> onX11(const QByteArray& displayName = {});

signals:
    void changed(HeldModifierKeys held);
    void interrupted();

protected:
    // What the backend read, in the order the desktop delivered it. Keys are told apart by their
    // code, so two Control keys held count until both are up; a release counts as the role the
    // key had when it went down.
    void keyPressed(std::uint32_t keycode, ModifierKeyRole role);
    void keyReleased(std::uint32_t keycode);
    // X numbers: 1 left, 2 middle, 3 right, 4 to 7 the wheel.
    void buttonPressed(std::uint32_t button);
    // Forgets the keys held, as when following stops.
    void forgetHeld() { held_.clear(); }

private:
    std::map<std::uint32_t, ModifierKeyRole> held_;  // modifier keys down, by keycode
};

// No way to follow the keys: no key is ever seen.
class UnavailableModifierKeySource final : public ModifierKeySource {
public:
    using ModifierKeySource::ModifierKeySource;
    bool isAvailable() const override { return false; }
    bool hearsEveryWindow() const override { return false; }
    bool watch() override { return false; }
    void unwatch() override {}
};
