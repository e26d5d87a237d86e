#pragma once

#include <QCoreApplication>
#include <QString>

// A text the services show the user, in the user's language: Qt's translation under the
// services' one context.
inline QString localised(const char* text) { return QCoreApplication::translate("Halvern", text); }
