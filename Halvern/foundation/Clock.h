#pragma once

#include <QDateTime>

// The three clocks of the app. Delays and internal deadlines run on the continuous clock
// (it keeps counting through sleep), input timestamps on the monotonic uptime, and only
// what is displayed reads the wall clock.
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since boot, sleep included.
    virtual double continuous() const = 0;
    // Seconds since boot, sleep excluded.
    virtual double uptime() const = 0;
    virtual QDateTime wallNow() const = 0;
};

class SystemClock final : public Clock {
public:
    double continuous() const override;
    double uptime() const override;
    QDateTime wallNow() const override;
};

// A clock that only moves when told to; every reading moves together.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime wallStart = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC))
        : wallStart_(std::move(wallStart))
    {
    }

    double continuous() const override { return elapsed_; }
    double uptime() const override { return elapsed_; }
    QDateTime wallNow() const override { return wallStart_.addMSecs(qRound64(elapsed_ * 1000)); }

    void advance(double seconds) { elapsed_ += seconds; }
    void setWallStart(QDateTime start) { wallStart_ = std::move(start); }

private:
    QDateTime wallStart_;
    double elapsed_ = 1000;  // an arbitrary, non-zero boot offset
};
