#pragma once

#include "platform/HotKeyGrab.h"
#include "platform/linux/KGlobalAccelComponent.h"

#include <QDBusConnection>

#include <functional>
#include <map>
#include <optional>

// Hot keys as actions of the app's component in KDE's global shortcut service, where an X
// server's grabs would see only its own clients' keys (a Wayland session): action "hotkey-<id>"
// holds the key of `id`. A key the user gave another program's action stays with it.
class KGlobalAccelHotKeyGrab final : public HotKeyGrab {
    Q_OBJECT
public:
    // Tells a key's first press from its auto-repeats, which the service signals as presses too:
    // the first repeat as a second press, each further one as a release and a press sent
    // together. A press counts when the key is up and was let go at least kRepeatGap before;
    // a user's own presses lie further apart. Times are seconds on one monotonic clock.
    struct Presses {
        static constexpr double kRepeatGap = 0.015;

        bool down = false;
        std::optional<double> releasedAt;

        // Whether the press heard at `now` is a new one.
        bool press(double now);
        void release(double now);
    };

    // The Qt key code of `key` (the key, the modifiers OR'ed in): a letter as its capital, any
    // other printable ASCII key as itself; none for a key beyond those.
    static std::optional<int> keyCode(const HotKey& key);

    // Actions of `component`; `now` gives the seconds of a monotonic clock (a steady clock
    // when empty).
    explicit KGlobalAccelHotKeyGrab(std::unique_ptr<KGlobalAccelComponent> component, std::function<double()> now = {},
                                    QObject* parent = nullptr);
    ~KGlobalAccelHotKeyGrab() override;

    bool isAvailable() const override { return true; }
    bool hearsEveryWindow() const override { return true; }
    bool grab(int id, HotKey key) override;
    void ungrab(int id) override;

private:
    static QString actionOf(int id);
    void hearPress(const QString& action);
    void hearRelease(const QString& action);

    std::unique_ptr<KGlobalAccelComponent> component_;
    std::function<double()> now_;
    std::map<int, Presses> held_;  // the ids whose keys the service gave, and their presses
};
