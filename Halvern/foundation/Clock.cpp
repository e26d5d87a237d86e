#include "foundation/Clock.h"

#include <ctime>

namespace {
double readClock(clockid_t id)
{
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}
}  // namespace

double SystemClock::continuous() const { return readClock(CLOCK_BOOTTIME); }
double SystemClock::uptime() const { return readClock(CLOCK_MONOTONIC); }
QDateTime SystemClock::wallNow() const { return QDateTime::currentDateTime(); }
