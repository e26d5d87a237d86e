#include "platform/NotificationDatabase.h"

QString NotificationDatabase::location() { return {}; }
