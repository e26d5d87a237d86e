#pragma once

#include "platform/OnOffSource.h"

#include <QByteArray>

#include <memory>

// The keyboard's Caps Lock state as the whole session sees it.
class CapsLockSource : public OnOffSource {
    Q_OBJECT
public:
    using OnOffSource::OnOffSource;

    // XKB state reports on a connection of its own to `displayName` ($DISPLAY when empty) in an
    // X11 session, else a source that never changes (said once in the log).
    static std::unique_ptr<CapsLockSource> create(const QByteArray& displayName = {});
};

// Not an X11 session: Caps Lock is never seen on.
using UnavailableCapsLockSource = UnavailableOnOff<CapsLockSource>;
