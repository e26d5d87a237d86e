#pragma once

#include "platform/OnOffSource.h"

#include <memory>

// The desktop's Do Not Disturb switch: on while the notification server holds back banners.
class DoNotDisturbSource : public OnOffSource {
    Q_OBJECT
public:
    using OnOffSource::OnOffSource;

    // The first of these the session offers: the notification server's own `Inhibited`
    // property; on a GNOME desktop the notification banner setting; else a source that never
    // changes (said once in the log).
    static std::unique_ptr<DoNotDisturbSource> create();
};

// Neither the notification server nor the desktop's settings tell: never seen on.
using UnavailableDoNotDisturbSource = UnavailableOnOff<DoNotDisturbSource>;
