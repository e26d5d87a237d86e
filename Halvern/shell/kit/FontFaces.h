#pragma once

// The font faces Qt keeps loaded once text has been drawn in them: each face's file mapped in
// memory, its tables and its glyphs, kept for the next paint in any size and weight used since
// start. Qt drops them only when they pass a few megabytes, so faces an open card drew (the
// tray's weights, a fallback face) would stay for the rest of the run.
namespace FontFaces {

// Lets go of every face no text still holds; the next text drawn loads what it needs again.
void letGo();

}  // namespace FontFaces
