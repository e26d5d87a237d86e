#pragma once

#include <QCoreApplication>
#include <QString>

// A text the island's views show, in the user's language: Qt's translation under the shell's
// one context.
inline QString islandText(const char* text) { return QCoreApplication::translate("Island", text); }
