#pragma once

#include <QString>

// What the texts call the place the island lives in: the notch where the island hangs from one,
// the island itself where it floats (a screen without a notch, or one it is kept below), so that
// no text speaks of a notch the screen does not show.
namespace IslandPlace {

// "notch" or "island", inside a sentence.
inline QString word(bool notched) { return notched ? QStringLiteral("notch") : QStringLiteral("island"); }
// "Notch" or "Island", as a heading.
inline QString heading(bool notched) { return notched ? QStringLiteral("Notch") : QStringLiteral("Island"); }

}  // namespace IslandPlace
