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
#include <QStandardPaths>

#include <iterator>
#include <utility>

namespace {

constexpr int kIconPoints = 64;
// App icons are small; a larger file is not one, and reading it would stall the GUI thread.
constexpr qint64 kMaxIconFileBytes = 8 * 1024 * 1024;
// No app icon is wider or taller; a file that claims more would cost a large decode (Qt's own
// allocation limit still guards a file whose header lies).
constexpr int kMaxIconPixels = 4096;
// Reads waiting at once, and apps remembered (each with its icon, or that it has none): names
// come from other programs' notifications too.
constexpr qsizetype kMostReads = 32;
constexpr qsizetype kMostRemembered = 512;

// An icon file in one of the data folders: "icons/hicolor/..." or "pixmaps/...".
std::optional<QImage> dataFileIcon(const QString& relativePath, int side)
{
    const QString path = QStandardPaths::locate(QStandardPaths::GenericDataLocation, relativePath);
    if (path.isEmpty()) return std::nullopt;
    return AppIconProvider::readIconFile(path, side);
}

// An icon of a theme, by the folders themes lay out: the closest size at or above the one
// wanted first, then the scalable one, then smaller ones.
std::optional<QImage> themeIcon(const QString& theme, const QString& name, int side)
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
    const auto file = [&](int size) {
        return QStringLiteral("icons/%1/%2x%2/apps/%3.png").arg(theme).arg(size).arg(name);
    };
    for (qsizetype i = 0; i < larger; ++i) {
        if (std::optional<QImage> image = dataFileIcon(file(bySuitability[i]), side)) return image;
    }
    if (std::optional<QImage> image =
            dataFileIcon(QStringLiteral("icons/%1/scalable/apps/%2.svg").arg(theme, name), side)) {
        return image;
    }
    for (qsizetype i = larger; i < bySuitability.size(); ++i) {
        if (std::optional<QImage> image = dataFileIcon(file(bySuitability[i]), side)) return image;
    }
    return std::nullopt;
}

// An icon name: from the user's icon theme, else from hicolor (where apps install their icons,
// and which every theme falls back to), else from the older "pixmaps" folders. The files are
// looked up here rather than through Qt's icon loader, which serves the main thread only.
std::optional<QImage> namedIcon(const QString& name, const QString& userTheme, int side)
{
    if (name.isEmpty() || name.contains(u'/') || name.startsWith(u'.')) return std::nullopt;
    QStringList themes{QStringLiteral("hicolor")};
    if (!userTheme.isEmpty() && !userTheme.contains(u'/') && !userTheme.startsWith(u'.') && userTheme != themes[0]) {
        themes.prepend(userTheme);
    }
    for (const QString& theme : themes) {
        if (std::optional<QImage> image = themeIcon(theme, name, side)) return image;
    }
    for (const char* suffix : {".png", ".svg", ".xpm"}) {
        if (std::optional<QImage> image =
                dataFileIcon(QStringLiteral("pixmaps/") + name + QLatin1String(suffix), side)) {
            return image;
        }
    }
    return std::nullopt;
}

// What a read needs to know, taken on the main thread.
struct IconRead {
    QString icon;  // the entry's Icon=
    QString userTheme;
    qreal pixelRatio = 1.0;

    std::optional<QImage> operator()() const
    {
        const int side = qRound(kIconPoints * pixelRatio);
        std::optional<QImage> image = LocalFile::isAbsolutePath(icon) ? AppIconProvider::readIconFile(icon, side)
                                                                      : namedIcon(icon, userTheme, side);
        if (image) image->setDevicePixelRatio(pixelRatio);
        return image;
    }
};

QString keyOf(const QString& bundleID, const QString& appName)
{
    return bundleID.isEmpty() ? appName.toLower() : bundleID;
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

AppIconProvider::AppIconProvider() { reader_.setMaxThreadCount(1); }

AppIconProvider& AppIconProvider::instance()
{
    // Kept to the end of the process: a read underway then is not waited for.
    static AppIconProvider* provider = new AppIconProvider;
    return *provider;
}

std::optional<QImage> AppIconProvider::icon(const QString& bundleID, const QString& appName)
{
    return instance().find(bundleID, appName);
}

bool AppIconProvider::isFor(const QString& key, const QString& bundleID, const QString& appName)
{
    return !key.isEmpty() && key == keyOf(bundleID, appName);
}

DesktopEntries& AppIconProvider::entries()
{
    if (!entries_) useEntries(&DesktopEntries::installed());
    return *entries_;
}

void AppIconProvider::useEntries(DesktopEntries* entries)
{
    disconnect(entriesChanged_);
    entries_ = entries;
    ++generation_;
    icons_.clear();
    reading_.clear();
    unanswered_.clear();
    if (entries_) entriesChanged_ = connect(entries_, &DesktopEntries::changed, this, &AppIconProvider::askAgain);
}

std::optional<QImage> AppIconProvider::find(const QString& bundleID, const QString& appName)
{
    const QString key = keyOf(bundleID, appName);
    if (key.isEmpty()) return std::nullopt;
    if (const auto found = icons_.constFind(key); found != icons_.constEnd()) return *found;
    if (!reading_.contains(key) && !unanswered_.contains(key)) startReading(key, {bundleID, appName});
    return std::nullopt;
}

void AppIconProvider::startReading(const QString& key, const Asked& asked)
{
    const std::optional<DesktopEntry> entry = entries().forApp(asked.bundleID, asked.appName);
    if (!entry || entry->icon.isEmpty()) {
        if (unanswered_.size() >= kMostRemembered) unanswered_.clear();
        unanswered_.insert(key, asked);
        return;
    }
    // Beyond so many the ask is not kept: the next one starts the read.
    if (reading_.size() >= kMostReads) return;
    reading_.insert(key, asked);
    const IconRead read{entry->icon, QIcon::themeName(), qGuiApp ? qGuiApp->devicePixelRatio() : 1.0};
    reader_.start([this, read, key, generation = generation_] {
        const std::optional<QImage> image = read();
        QMetaObject::invokeMethod(this, [this, generation, key, image] { finish(generation, key, image); });
    });
}

void AppIconProvider::finish(quint64 generation, const QString& key, const std::optional<QImage>& image)
{
    if (generation != generation_) return;
    const std::optional<Asked> asked = reading_.contains(key) ? std::optional(reading_.take(key)) : std::nullopt;
    if (!asked) return;
    if (!image) {
        if (unanswered_.size() >= kMostRemembered) unanswered_.clear();
        unanswered_.insert(key, *asked);
        return;
    }
    if (icons_.size() >= kMostRemembered) icons_.clear();
    icons_.insert(key, *image);
    emit arrived(key);
}

void AppIconProvider::askAgain()
{
    // An app installed, removed or given another icon: what found nothing may find it now.
    const QHash<QString, Asked> unanswered = std::exchange(unanswered_, {});
    for (auto it = unanswered.constBegin(); it != unanswered.constEnd(); ++it) startReading(it.key(), it.value());
}
