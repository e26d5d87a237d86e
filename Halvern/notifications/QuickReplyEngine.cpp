#include "notifications/QuickReplyEngine.h"

bool QuickReplyEngine::replyViaBanner(const QString&, const IslandNotification&) { return false; }

bool QuickReplyEngine::openApp(const IslandNotification&) { return false; }
