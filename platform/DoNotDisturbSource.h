#pragma once

#include "platform/OnOffSource.h"

#include <QByteArray>
#include <QDBusConnection>

#include <memory>

// The desktop's Do Not Disturb switch: on while the notification server holds back banners.
class DoNotDisturbSource : public OnOffSource {
    Q_OBJECT
public:
    using OnOffSource::OnOffSource;

    // The first of these the session offers: the notification server's own `Inhibited` property
    // on `sessionBus`; on a GNOME desktop (`currentDesktop` as in $XDG_CURRENT_DESKTOP, which
    // it reads when empty) the notification banner setting; else a source that never changes
    // (said once in the log).
    static std::unique_ptr<DoNotDisturbSource> create(const QDBusConnection& sessionBus = QDBusConnection::sessionBus(),
                                                      QByteArray currentDesktop = {});
};

// Neither the notification server nor the desktop's settings tell: never seen on.
using UnavailableDoNotDisturbSource = UnavailableOnOff<DoNotDisturbSource>;
