#pragma once

#include <QByteArray>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One finger on the touchpad as a frame reports it: `y` grows towards the pad's top edge, in
// pad heights; `vy` is its velocity in pad heights per second, negative while moving down.
struct TouchpadContact {
    std::int32_t id = 0;
    float y = 0;
    float vy = 0;

    friend bool operator==(const TouchpadContact&, const TouchpadContact&) = default;
};
using TouchpadFrame = std::vector<TouchpadContact>;

// Frames of the fingers on the touchpads of the session. While watching, every frame goes to
// the frame handler, on whatever thread the backend reads on; an empty frame says the fingers
// lifted. The handler is set before `watch()`.
class TouchpadGestures : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~TouchpadGestures() override = default;

    void setFrameHandler(std::function<void(const TouchpadFrame&)> handler) { frameHandler_ = std::move(handler); }

    // Whether frames can come at all in this session.
    virtual bool isAvailable() const = 0;
    // Starts reading; false when the touchpads cannot be followed (said once in the log).
    virtual bool watch() = 0;
    virtual void unwatch() = 0;

    // Swipes the X server reports (XInput 2.4) in an X11 session, on a connection of its own to
    // `displayName` ($DISPLAY when empty) and on Qt's for Qt's windows; else no frames.
    static std::unique_ptr<TouchpadGestures> create(const QByteArray& displayName = {});

protected:
    void deliver(const TouchpadFrame& frame)
    {
        if (frameHandler_) frameHandler_(frame);
    }

private:
    std::function<void(const TouchpadFrame&)> frameHandler_;
};

// Not an X11 session: no frame ever comes.
class UnavailableTouchpadGestures final : public TouchpadGestures {
public:
    using TouchpadGestures::TouchpadGestures;
    bool isAvailable() const override { return false; }
    bool watch() override { return false; }
    void unwatch() override {}
};

// The desktop reports a multi-finger swipe as one pointer-like stream of motion (begin,
// updates with a delta each, end), not as fingers. This turns one such stream into the frames
// its fingers would give: every finger at the same height, y = −(accumulated dy) ÷
// kSwipeTravelPx, and the velocity between the last two updates. Pure; times in milliseconds
// of the server's clock.
class GestureSwipeContacts {
public:
    // The unaccelerated motion, in the desktop's 1000-dpi units, that counts as one pad height:
    // some 63 mm, a laptop touchpad's height. Unaccelerated, so a fast swipe travels no further
    // than a slow one over the same distance.
    static constexpr double kSwipeTravelPx = 2500;

    TouchpadFrame begin(std::uint32_t fingers, std::uint32_t timeMs);
    // `dy` grows downwards, as the screen's y does.
    TouchpadFrame update(std::uint32_t fingers, double dy, std::uint32_t timeMs);
    // The fingers lifted (or the swipe was cancelled): an empty frame.
    TouchpadFrame end();

private:
    // More fingers than a hand has are a report to distrust; the frame holds this many.
    static constexpr std::uint32_t kMaxFingers = 10;

    TouchpadFrame frame(std::uint32_t fingers) const;

    double travel_ = 0;         // accumulated dy
    double sinceLastTime_ = 0;  // dy since the last update that moved the clock
    float vy_ = 0;              // pad heights per second
    std::optional<std::uint32_t> lastTime_;
};
