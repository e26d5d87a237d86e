#include "tray/TrayCopy.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

namespace {

bool isFileKind(TrayItemKind kind)
{
    return kind == TrayItemKind::image || kind == TrayItemKind::file || isScreenCapture(kind);
}

void setFiles(QMimeData& data, const QList<QUrl>& urls)
{
    if (urls.isEmpty()) return;
    data.setUrls(urls);
    QByteArray copied("copy");
    for (const QUrl& url : urls) copied += '\n' + url.toEncoded();
    data.setData(QString::fromLatin1(TrayCopy::copiedFilesType), copied);
}

std::unique_ptr<QMimeData> marked()
{
    auto data = std::make_unique<QMimeData>();
    data->setData(QString::fromLatin1(TrayCopy::markerType), TrayCopy::markerPayload);
    return data;
}

// The image file's bytes as PNG: as read when they are PNG, else decoded and re-encoded (under
// the image reader's allocation limit). None when the file cannot be read or decoded.
std::optional<QByteArray> pngOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (bytes.startsWith(signature)) return bytes;
    QBuffer in;
    in.setData(bytes);
    QImageReader reader(&in);
    const QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!image.save(&out, "PNG")) return std::nullopt;
    return png;
}

}  // namespace

namespace TrayCopy {

std::unique_ptr<QMimeData> one(const TrayItem& item)
{
    std::unique_ptr<QMimeData> data = marked();
    switch (item.kind) {
    case TrayItemKind::text:
    case TrayItemKind::link:
    case TrayItemKind::color: data->setText(item.text.value_or(QString())); break;
    case TrayItemKind::image:
    case TrayItemKind::screenshot:
        if (item.filePath && QFile::exists(*item.filePath)) {
            if (std::optional<QByteArray> png = pngOf(*item.filePath)) data->setData(QStringLiteral("image/png"), *png);
            setFiles(*data, {QUrl::fromLocalFile(*item.filePath)});
        }
        break;
    case TrayItemKind::file:
    case TrayItemKind::screenRecording:
        if (item.filePath) setFiles(*data, {QUrl::fromLocalFile(*item.filePath)});
        break;
    }
    return data;
}

std::unique_ptr<QMimeData> together(const QList<TrayItem>& items)
{
    if (items.isEmpty()) return nullptr;
    QList<QUrl> files;
    QStringList texts;
    for (const TrayItem& item : items) {
        if (isFileKind(item.kind)) {
            if (item.filePath) files.append(QUrl::fromLocalFile(*item.filePath));
        } else if (item.text) {
            texts.append(*item.text);
        }
    }
    std::unique_ptr<QMimeData> data = marked();
    setFiles(*data, files);
    if (!texts.isEmpty()) data->setText(texts.join(QStringLiteral("\n\n")));
    return data;
}

std::optional<QUrl> openTarget(const TrayItem& item)
{
    if (item.kind == TrayItemKind::link) {
        if (!item.text) return std::nullopt;
        const QUrl url(item.text->trimmed(), QUrl::StrictMode);
        const QString scheme = url.scheme();  // QUrl keeps schemes in lower case
        if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()) return std::nullopt;
        return url;
    }
    if (isFileKind(item.kind) && item.filePath) return QUrl::fromLocalFile(*item.filePath);
    return std::nullopt;
}

}  // namespace TrayCopy
