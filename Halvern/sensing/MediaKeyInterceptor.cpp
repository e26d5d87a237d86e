#include "sensing/MediaKeyInterceptor.h"

MediaKeyInterceptor::MediaKeyInterceptor(Scheduler& scheduler, QObject* parent)
    : QObject(parent), scheduler_(scheduler)
{
}

void MediaKeyInterceptor::setEnabled(bool on)
{
    if (on == enabled_) return;
    enabled_ = on;
    emit isEnabledChanged(enabled_);
}

void MediaKeyInterceptor::setAccessibilityTrusted(bool trusted)
{
    trusted_ = trusted;
    emit isAccessibilityTrustedChanged(trusted_);
}
