#include "shell/kit/FileIcon.h"

#include "shell/kit/SymbolIcon.h"

#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QMimeDatabase>
#include <QPainter>

#include <cmath>

namespace FileIcon {
namespace {

QMimeType typeOf(const QString& path)
{
    // By the name only: a dropped file may be large, slow or something other than a file.
    const QFileInfo info(path);
    if (info.isDir()) return QMimeDatabase().mimeTypeForName(QStringLiteral("inode/directory"));
    return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
}

}  // namespace

bool isImage(const QString& path) { return typeOf(path).name().startsWith(u"image/"); }

QString kindSymbol(const QString& path)
{
    const QMimeType type = typeOf(path);
    const QString name = type.name();
    if (name == u"inode/directory") return QStringLiteral("folder");
    if (name.startsWith(u"image/")) return QStringLiteral("photo.fill");
    if (name.startsWith(u"video/")) return QStringLiteral("video.fill");
    if (name.startsWith(u"audio/")) return QStringLiteral("music.note");
    return QStringLiteral("doc.fill");
}

std::optional<QImage> themeImage(const QString& path, int side)
{
    if (side <= 0) return std::nullopt;
    static QHash<QPair<QString, int>, std::optional<QImage>> cache;
    const QMimeType type = typeOf(path);
    const QPair<QString, int> key(type.name(), side);
    if (const auto found = cache.constFind(key); found != cache.constEnd()) return *found;

    std::optional<QImage> image;
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
    if (!icon.isNull()) {
        const QPixmap pixmap = icon.pixmap(QSize(side, side));
        if (!pixmap.isNull()) image = pixmap.toImage();
    }
    cache.insert(key, image);
    return image;
}

void paint(QPainter& painter, const QString& path, const QRectF& frame, const QColor& glyphColour)
{
    const double side = std::min(frame.width(), frame.height());
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (const std::optional<QImage> image = themeImage(path, int(std::ceil(side * ratio)))) {
        QRectF box(0, 0, side, side);
        box.moveCenter(frame.center());
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(box, *image);
        painter.restore();
        return;
    }
    SymbolIcon::paint(painter, kindSymbol(path), frame, side / SymbolIcon::kEmPerFontSize, glyphColour,
                      QFont::DemiBold);
}

}  // namespace FileIcon
