#pragma once

#include <QString>

class QIODevice;

// Reads the words in an image with Tesseract, on the calling thread. Tesseract's library is
// loaded with the first image, not before; the dictionaries it keeps from one engine to the next
// stay until the process ends. Made for the text reader's own process, whose memory goes back
// whole when it ends.
namespace TesseractReader {

// The recognition image is at most this long on its longer side.
inline constexpr int kMaxSide = 2000;
// At most this much recognised text is kept.
inline constexpr int kMaxLength = 4000;

// The words of the image read from `image` (any format Qt decodes), lines joined by line feeds
// and trimmed; empty without words or for an image that does not decode. `unavailable` is set
// when the library or the English language data in `dataPath` (empty: Tesseract's own) cannot
// be loaded.
QString read(QIODevice& image, const QString& dataPath, bool* unavailable = nullptr);

}  // namespace TesseractReader
