#include "notifications/QuickReplyEngine.h"

bool QuickReplyEngine::replyViaBanner(const QString&, const IslandNotification&) { return false; }

void QuickReplyEngine::openApp(const IslandNotification&) {}
