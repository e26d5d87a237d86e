#pragma once

#include <QByteArray>

#include <memory>
#include <optional>

// How long the user has left keyboard and pointer alone. Read on demand (the updater asks
// every 20 s while a forced update waits); nothing is followed in between.
class IdleTime {
public:
    virtual ~IdleTime() = default;
    // Seconds since the last input; none when this source can't tell.
    virtual std::optional<double> idleSeconds() = 0;

    // The display server's own reading: the X server's screen-saver extension on `displayName`
    // ($DISPLAY when empty), on a connection opened for each reading.
    static std::unique_ptr<IdleTime> fromDisplayServer(QByteArray displayName = {});
};
