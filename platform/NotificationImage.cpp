#include "platform/NotificationImage.h"
#include "platform/LocalFile.h"

#include <QBuffer>
#include <QImageReader>
#include <QUrl>

namespace {

QImage boundedToAvatar(const QImage& image)
{
    if (image.isNull() ||
        (image.width() <= NotificationImage::kMaxSide && image.height() <= NotificationImage::kMaxSide))
        return image;
    return image.scaled(NotificationImage::kMaxSide, NotificationImage::kMaxSide, Qt::KeepAspectRatio,
                        Qt::SmoothTransformation);
}

}  // namespace

QImage NotificationImage::fromPixels(int width, int height, int rowstride, bool hasAlpha, int bitsPerSample,
                                     int channels, QByteArrayView data)
{
    if (width < 1 || height < 1 || width > kMaxHintSide || height > kMaxHintSide) return {};
    if (bitsPerSample != 8 || channels != (hasAlpha ? 4 : 3)) return {};
    const qint64 rowBytes = qint64(width) * channels;
    if (rowstride < rowBytes) return {};
    // Every row but the last is `rowstride` long; the last needs only its pixels.
    const qint64 needed = qint64(rowstride) * (height - 1) + rowBytes;
    if (data.size() < needed) return {};
    QImage image(width, height, hasAlpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (image.isNull()) return {};
    for (int y = 0; y < height; ++y) memcpy(image.scanLine(y), data.data() + qint64(rowstride) * y, size_t(rowBytes));
    return boundedToAvatar(image);
}

QImage NotificationImage::fromEncoded(const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.size() > kMaxFileBytes) return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kAllocationLimitMegabytes);
    // Decoders that can scale while reading (JPEG) then never hold the full picture.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kMaxSide || size.height() > kMaxSide))
        reader.setScaledSize(size.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio));
    return boundedToAvatar(reader.read());
}

QString NotificationImage::localPath(const QString& location)
{
    if (location.startsWith(u'/')) return location;
    const QUrl url(location, QUrl::StrictMode);
    if (url.isValid() && url.isLocalFile() && url.host().isEmpty()) return url.toLocalFile();
    return {};
}

QImage NotificationImage::fromFile(const QString& location)
{
    const QString path = localPath(location);
    if (path.isEmpty()) return {};
    // Opened without blocking and checked on the open file, once, bounded: a path swapped for a
    // pipe or a device after any check holds nobody, and the bytes cannot change under the decoder.
    const std::optional<QByteArray> bytes = LocalFile::readRegular(path, kMaxFileBytes);
    return bytes ? fromEncoded(*bytes) : QImage();
}
