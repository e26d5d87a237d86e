#pragma once

#include <QString>

// The file in which the other desktop system keeps the notifications it delivered, for the
// notification database reader. This desktop keeps no such file: the location is empty, and
// the app's notification store (`UnavailableNotificationStore`) reads none.
namespace NotificationDatabase {

// The database's path; empty when the desktop keeps none.
QString location();

}  // namespace NotificationDatabase
