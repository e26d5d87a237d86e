#include "notifications/unported/NotificationDatabase.h"

QString NotificationDatabase::location() { return {}; }
