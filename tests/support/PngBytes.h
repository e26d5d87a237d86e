#pragma once

#include <QByteArray>
#include <QImage>

// `image` as the bytes of a PNG file.
QByteArray pngBytes(const QImage& image);
// A plain red square `side` pixels wide as the bytes of a PNG file: a picture whose content does
// not matter.
QByteArray redSquarePng(int side);
