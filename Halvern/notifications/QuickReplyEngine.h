#pragma once

#include "notifications/IslandNotification.h"

#include <QString>

// Delivers a reply from the island's reply bar: through the notification banner when it can,
// else by opening the messaging app. Both need the desktop backend, which is not there yet, so
// no reply goes through the banner and no app opens.
class QuickReplyEngine final {
public:
    // Whether `text` was typed into the banner of `notification` and confirmed.
    bool replyViaBanner(const QString& text, const IslandNotification& notification);
    // Opens the app of `notification`; tells whether a launch started.
    bool openApp(const IslandNotification& notification);
};
