#pragma once

#include <QByteArray>
#include <QDBusConnection>

#include <memory>
#include <optional>

// How long the user has left keyboard and pointer alone. Read on demand (the updater asks
// every 20 s while a forced update waits); nothing is followed in between.
class IdleTime {
public:
    virtual ~IdleTime() = default;
    // Seconds since the last input; none when this source can't tell.
    virtual std::optional<double> idleSeconds() = 0;
};

// The X server's screen-saver extension, on a connection opened for each reading.
class X11IdleTime final : public IdleTime {
public:
    // `displayName` empty: $DISPLAY.
    explicit X11IdleTime(QByteArray displayName = {})
        : displayName_(std::move(displayName))
    {
    }
    std::optional<double> idleSeconds() override;

private:
    QByteArray displayName_;
};

// The session's screen saver service, org.freedesktop.ScreenSaver.GetSessionIdleTime
// (milliseconds). A service that does not run is not started.
class ScreenSaverIdleTime final : public IdleTime {
public:
    explicit ScreenSaverIdleTime(QDBusConnection bus = QDBusConnection::sessionBus())
        : bus_(std::move(bus))
    {
    }
    std::optional<double> idleSeconds() override;

private:
    QDBusConnection bus_;
};

// The desktop's idle time: the X server's reading, else the screen saver service's.
class DesktopIdleTime final : public IdleTime {
public:
    DesktopIdleTime();
    std::optional<double> idleSeconds() override;

private:
    X11IdleTime x11_;
    ScreenSaverIdleTime screenSaver_;
};

// An idle time the test sets.
class FakeIdleTime final : public IdleTime {
public:
    std::optional<double> idleSeconds() override { return seconds; }
    std::optional<double> seconds = 0.0;
};
