#pragma once

#include "foundation/Scheduler.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The focus countdown: a run of whole minutes (25 by default) that counts down against a
// deadline, so late or skipped ticks cost no accuracy. Nothing is kept between launches.
class FocusTimerService final : public QObject {
    Q_OBJECT
    Q_PROPERTY(double remaining READ remaining NOTIFY remainingChanged)
    Q_PROPERTY(double total READ total NOTIFY totalChanged)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)

public:
    static constexpr double kTickInterval = 0.25;

    explicit FocusTimerService(Scheduler& scheduler, QObject* parent = nullptr);

    double remaining() const { return remaining_; }
    double total() const { return total_; }
    bool isRunning() const { return running_; }

    // 1 − remaining ÷ total, within 0…1; 0 when the total is not positive.
    double progress() const;
    // The run length in whole minutes, at least 1.
    int selectedMinutes() const;
    // The time left rounded up to a whole second, as "25:00"; minutes are not capped.
    QString formattedRemaining() const;

    // Starts a run of `minutes`, or without them resumes what is left; a finished run starts
    // afresh at full length. Starting while running restarts from the current remainder.
    // Runs are at least a minute long.
    void start(std::optional<int> minutes = std::nullopt);
    // Keeps what is left; no callback.
    void pause();
    // Stops and sets a new length (at least a minute); no callback.
    void reset(int minutes);
    // Chooses the next run's length, 1…120 minutes; ignored while running.
    void setMinutes(int minutes);

signals:
    // The seconds a run will count, whenever a run starts.
    void started(double seconds);
    // Once when a run reaches zero.
    void completed();
    void remainingChanged(double remaining);
    void totalChanged(double total);
    void isRunningChanged(bool running);

private:
    void setLength(int minutes);
    void setRemaining(double remaining);
    void setRunning(bool running);
    void tick();
    void halt();

    Scheduler& scheduler_;
    double remaining_ = 1500;
    double total_ = 1500;
    bool running_ = false;
    std::optional<double> deadline_;  // on the continuous clock, while running
    TaskHandle ticker_;
};
