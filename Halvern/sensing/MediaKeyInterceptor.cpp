#include "sensing/MediaKeyInterceptor.h"
#include "foundation/Publish.h"

MediaKeyInterceptor::MediaKeyInterceptor(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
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
    publish(this, trusted_, trusted, &MediaKeyInterceptor::isAccessibilityTrustedChanged);
}
