#pragma once

#include "tray/TrayItem.h"

#include <QList>
#include <QStringList>

// Capitalised words from the texts in the tray (names, places, products), given to dictation
// as contextual vocabulary: sentence openers, acronyms and lower-case words are left out,
// each word once in its first spelling, at most `limit` words.
QStringList trayVocabulary(const QList<TrayItem>& items, int limit);
