#pragma once

#include "platform/DoNotDisturbSource.h"

#include <QByteArray>
#include <QDBusConnection>

#include <memory>

// DoNotDisturbSource::create()'s choice on `sessionBus`, for the desktop `currentDesktop` names
// (as in $XDG_CURRENT_DESKTOP).
std::unique_ptr<DoNotDisturbSource> desktopDoNotDisturb(const QDBusConnection& sessionBus,
                                                        const QByteArray& currentDesktop);
