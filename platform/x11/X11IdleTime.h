#pragma once

#include "platform/IdleTime.h"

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
