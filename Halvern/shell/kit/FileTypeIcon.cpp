#include "shell/kit/FileTypeIcon.h"

#include "notifications/AppIconProvider.h"

#include <QHash>
#include <QIcon>
#include <QMimeDatabase>
#include <QPixmap>
#include <QStandardPaths>
#include <QStringList>

namespace {

// Themes whose type icons are looked up by file when the session's theme has none: Qt knows no
// theme outside a full desktop session, and the island must still show a document as one.
const QStringList& fallbackThemes()
{
    static const QStringList themes{QStringLiteral("Adwaita"), QStringLiteral("hicolor")};
    return themes;
}

std::optional<QImage> themeFile(const QString& name, int side)
{
    static const int sizes[] = {64, 96, 128, 256, 48, 32};
    for (const QString& theme : fallbackThemes()) {
        for (const int size : sizes) {
            const QString file = QStandardPaths::locate(
                QStandardPaths::GenericDataLocation,
                QStringLiteral("icons/%1/%2x%2/mimetypes/%3.png").arg(theme).arg(size).arg(name));
            if (file.isEmpty()) continue;
            if (std::optional<QImage> image = AppIconProvider::readIconFile(file, side)) return image;
        }
    }
    return std::nullopt;
}

std::optional<QImage> named(const QString& name, int side)
{
    if (name.isEmpty() || name.contains(u'/') || name.startsWith(u'.')) return std::nullopt;
    const QIcon icon = QIcon::fromTheme(name);
    if (!icon.isNull()) {
        const QPixmap pixmap = icon.pixmap(QSize(side, side));
        if (!pixmap.isNull()) return pixmap.toImage().scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return themeFile(name, side);
}

}  // namespace

namespace FileTypeIcon {
namespace {

std::optional<QImage> forType(const QMimeType& type, int side, qreal pixelRatio)
{
    // Misses are kept too: the theme does not change under a running island, and a miss costs
    // a walk over the icon folders.
    static QHash<QString, std::optional<QImage>> cache;
    const int pixels = qRound(side * pixelRatio);
    if (pixels <= 0) return std::nullopt;
    const QString key = type.name() + u'@' + QString::number(pixels);
    if (const auto found = cache.constFind(key); found != cache.constEnd()) return *found;

    std::optional<QImage> image = named(type.iconName(), pixels);
    if (!image) image = named(type.genericIconName(), pixels);
    if (image) image->setDevicePixelRatio(pixelRatio);
    cache.insert(key, image);
    return image;
}

const QMimeDatabase& types()
{
    static const QMimeDatabase database;
    return database;
}

}  // namespace

std::optional<QImage> forFile(const QString& path, int side, qreal pixelRatio)
{
    // By name only: the file's content is not read on the GUI thread.
    return forType(types().mimeTypeForFile(path, QMimeDatabase::MatchExtension), side, pixelRatio);
}

std::optional<QImage> forFolder(int side, qreal pixelRatio)
{
    return forType(types().mimeTypeForName(QStringLiteral("inode/directory")), side, pixelRatio);
}

}  // namespace FileTypeIcon
