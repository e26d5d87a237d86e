#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QString>

// The picture a notification carries for its sender: raw pixels in its "image-data" hint, or a
// file it names. Both come from any program on the bus, so every field is checked and nothing
// larger than the bounds below is ever allocated; the result is at most kMaxSide across.
namespace NotificationImage {

// The largest picture kept, in pixels across; avatars are far smaller.
inline constexpr int kMaxSide = 256;
// The largest pixel hint read, in pixels along either edge.
inline constexpr int kMaxHintSide = 2048;
// The largest file read, in bytes, and the most a decoder may allocate for it, in megabytes.
inline constexpr qint64 kMaxFileBytes = 8 * 1024 * 1024;
inline constexpr int kAllocationLimitMegabytes = 64;

// The pixels of an "image-data" hint, (iiibiiay): width, height, rowstride, has_alpha,
// bits_per_sample, channels and the rows. Null unless the width and height are 1 to
// kMaxHintSide, the samples 8 bits, the channels 3 without alpha or 4 with it, each row at least
// width × channels bytes long and `data` holds every row (the last one unpadded).
QImage fromPixels(int width, int height, int rowstride, bool hasAlpha, int bitsPerSample, int channels,
                  QByteArrayView data);

// The local file `location` names (an absolute path or a file: URL), when it is a regular file
// of at most kMaxFileBytes that decodes as an image within kAllocationLimitMegabytes. An icon
// name, a remote URL or anything else gives a null image.
QImage fromFile(const QString& location);

// An encoded picture (PNG, JPEG…) of at most kMaxFileBytes, decoded within
// kAllocationLimitMegabytes; null when it is none.
QImage fromEncoded(const QByteArray& bytes);

// The local file `location` names: an absolute path or a file: URL's path; empty for anything else.
QString localPath(const QString& location);

}  // namespace NotificationImage
