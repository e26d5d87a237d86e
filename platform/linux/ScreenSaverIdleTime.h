#pragma once

#include "platform/IdleTime.h"

#include <QDBusConnection>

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
