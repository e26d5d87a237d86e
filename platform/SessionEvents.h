#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

#include <cstdint>
#include <optional>

// What the desktop session reports that the island reacts to: the screen locking and
// unlocking, the machine waking from sleep, the accent colour changing and the desktop asking
// for less motion. Observation runs between startObserving() and stopObserving(); signals
// arrive on the GUI thread. This is the one reader of the desktop's accent colour and motion
// setting: the island's theme, its repaint and its animations follow them.
class SessionEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void startObserving() = 0;
    virtual void stopObserving() = 0;
    // Reads the desktop's accent colour; the answer comes later as accentColorChanged.
    virtual void refreshAccent() = 0;
    // Reads whether the desktop asks for less motion; the answer comes as reduceMotionChanged.
    virtual void refreshMotion() = 0;

signals:
    void locked();
    void unlocked();
    void woke();
    // The desktop's accent colour, as read or changed; none when the desktop sets none.
    void accentColorChanged(const std::optional<QColor>& accent);
    // Whether the desktop asks for less motion, as read or changed.
    void reduceMotionChanged(bool reduce);
};
