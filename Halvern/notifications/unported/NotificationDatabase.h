#pragma once

#include <QString>

// The file in which the desktop keeps the notifications it delivered, for the notification
// database reader. This desktop keeps no such file: the location is empty, so the reader never
// opens one and the banner observer stays in charge.
namespace NotificationDatabase {

// The database's path; empty when the desktop keeps none.
QString location();

}  // namespace NotificationDatabase
