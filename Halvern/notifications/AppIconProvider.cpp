#include "notifications/AppIconProvider.h"

#include "platform/DesktopEntries.h"
#include "platform/LocalFile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QImageReader>
#include <QList>
#include <QPixmap>
#include <QStandardPaths>

#include <iterator>

namespace {

constexpr int kIconPoints = 64;
// App icons are small; a larger file is not one, and reading it would stall the GUI thread.
constexpr qint64 kMaxIconFileBytes = 8 * 1024 * 1024;
// No app icon is wider or taller; a file that claims more would cost a large decode (Qt's own
// allocation limit still guards a file whose header lies).
constexpr int kMaxIconPixels = 4096;

// An icon file in one of the data folders: "icons/hicolor/..." or "pixmaps/...".
std::optional<QImage> dataFileIcon(const QString& relativePath, int side)
{
    const QString path = QStandardPaths::locate(QStandardPaths::GenericDataLocation, relativePath);
    if (path.isEmpty()) return std::nullopt;
    return AppIconProvider::readIconFile(path, side);
}

// Apps install their icons into hicolor, the theme every theme falls back to: the closest
// size at or above the one wanted first, then the scalable one, then smaller ones.
std::optional<QImage> hicolorIcon(const QString& name, int side)
{
    static const int sizes[] = {16, 22, 24, 32, 48, 64, 96, 128, 256, 512};
    QList<int> bySuitability;
    for (const int size : sizes) {
        if (size >= side) bySuitability.append(size);
    }
    const qsizetype larger = bySuitability.size();
    for (auto size = std::rbegin(sizes); size != std::rend(sizes); ++size) {
        if (*size < side) bySuitability.append(*size);
    }
    const auto file = [&](int size) { return QStringLiteral("icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(name); };
    for (qsizetype i = 0; i < larger; ++i) {
        if (std::optional<QImage> image = dataFileIcon(file(bySuitability[i]), side)) return image;
    }
    if (std::optional<QImage> image =
            dataFileIcon(QStringLiteral("icons/hicolor/scalable/apps/%1.svg").arg(name), side)) {
        return image;
    }
    for (qsizetype i = larger; i < bySuitability.size(); ++i) {
        if (std::optional<QImage> image = dataFileIcon(file(bySuitability[i]), side)) return image;
    }
    return std::nullopt;
}

// An icon name: from the user's icon theme when Qt knows one, else from hicolor's folders, else
// from the older "pixmaps" folders.
std::optional<QImage> namedIcon(const QString& name, int side, qreal pixelRatio)
{
    if (name.isEmpty() || name.contains(u'/') || name.startsWith(u'.')) return std::nullopt;
    const QIcon icon = QIcon::fromTheme(name);
    if (!icon.isNull()) {
        const QPixmap pixmap = icon.pixmap(QSize(kIconPoints, kIconPoints), pixelRatio);
        if (!pixmap.isNull()) return pixmap.toImage().scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (std::optional<QImage> image = hicolorIcon(name, side)) return image;
    for (const char* suffix : {".png", ".svg", ".xpm"}) {
        if (std::optional<QImage> image =
                dataFileIcon(QStringLiteral("pixmaps/") + name + QLatin1String(suffix), side)) {
            return image;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<QImage> AppIconProvider::readIconFile(const QString& path, int side)
{
    if (!LocalFile::isAbsolutePath(path)) return std::nullopt;
    const QFileInfo info(path);
    // Only a regular file, checked on the file that is read: a FIFO or a device would block it.
    std::optional<QByteArray> bytes = LocalFile::readRegular(path, kMaxIconFileBytes);
    if (!bytes) return std::nullopt;
    QBuffer buffer(&*bytes);
    buffer.open(QIODevice::ReadOnly);
    // The suffix hints the format, as it would for the file read by its name.
    QImageReader reader(&buffer, info.suffix().toLatin1());
    const QSize size = reader.size();
    // A scalable picture is drawn at the size asked for, whatever size it declares.
    const bool scalable = reader.format().startsWith("svg");
    if (!scalable && (size.width() > kMaxIconPixels || size.height() > kMaxIconPixels)) return std::nullopt;
    if (size.isValid() && !size.isEmpty()) reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    if (image.width() != side && image.height() != side) {
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

std::optional<QImage> AppIconProvider::icon(const QString& bundleID, const QString& appName)
{
    static QHash<QString, QImage> cache;
    const QString key = bundleID.isEmpty() ? appName.toLower() : bundleID;
    if (key.isEmpty()) return std::nullopt;
    if (const auto cached = cache.constFind(key); cached != cache.constEnd()) return *cached;

    const std::optional<DesktopEntry> entry = DesktopEntries::installed().forApp(bundleID, appName);
    if (!entry || entry->icon.isEmpty()) return std::nullopt;
    const qreal pixelRatio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    const int side = qRound(kIconPoints * pixelRatio);
    std::optional<QImage> image = LocalFile::isAbsolutePath(entry->icon) ? readIconFile(entry->icon, side)
                                                                         : namedIcon(entry->icon, side, pixelRatio);
    if (!image) return std::nullopt;
    image->setDevicePixelRatio(pixelRatio);
    cache.insert(key, *image);
    return image;
}
