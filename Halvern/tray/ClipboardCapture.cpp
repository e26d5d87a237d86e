#include "tray/ClipboardCapture.h"

#include "platform/Clipboard.h"
#include "platform/UriList.h"
#include "tray/TextRecognizer.h"
#include "tray/TrayFolder.h"
#include "tray/TrayStore.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

namespace {

const QString kPng = QStringLiteral("image/png");
const QString kUriList = QStringLiteral("text/uri-list");
const QString kPlainText = QStringLiteral("text/plain");
const QString kPlainTextUtf8 = QStringLiteral("text/plain;charset=utf-8");

// The image in `bytes`, decoded under the reader's allocation limit; null when it does not decode.
QImage decode(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.read();
}

}  // namespace

const QString ClipboardCapture::selfMarkerType = QStringLiteral("com.ardwent.halvern.tray");
const QString ClipboardCapture::concealedType = QStringLiteral("org.nspasteboard.ConcealedType");
const QString ClipboardCapture::transientType = QStringLiteral("org.nspasteboard.TransientType");
const QString ClipboardCapture::passwordManagerHintType = QStringLiteral("x-kde-passwordManagerHint");

ClipboardCapture::ClipboardCapture(TrayStore& store, Clipboard& clipboard, TextRecognizer& recognizer, QObject* parent)
    : QObject(parent)
    , store_(store)
    , clipboard_(clipboard)
    , recognizer_(recognizer)
{
    connect(&clipboard_, &Clipboard::changed, this, &ClipboardCapture::clipboardChanged);
}

void ClipboardCapture::start()
{
    if (running_) return;
    running_ = true;
    changeCount_ = clipboard_.changeCount();
    capture();
}

void ClipboardCapture::stop() { running_ = false; }

void ClipboardCapture::clipboardChanged()
{
    if (!running_ || clipboard_.changeCount() == changeCount_) return;
    changeCount_ = clipboard_.changeCount();
    capture();
}

void ClipboardCapture::capture()
{
    const QStringList types = clipboard_.formats();
    if (types.isEmpty() || types.contains(selfMarkerType) || types.contains(concealedType) ||
        types.contains(transientType))
        return;
    if (types.contains(passwordManagerHintType) &&
        clipboard_.data(passwordManagerHintType).trimmed() == QByteArrayLiteral("secret"))
        return;

    const CaptureSource source = sourceApp ? sourceApp() : CaptureSource{};
    std::optional<TrayItem> captured;
    // Files first: a file manager also offers the names as text, which is not wanted then.
    const QStringList files = types.contains(kUriList) ? existingLocalFiles() : QStringList();
    if (!files.isEmpty()) captured = insertFiles(files, source);

    if (files.isEmpty()) {
        if (std::optional<QByteArray> png = imageData(types)) {
            if (std::optional<TrayItem> item = makeImageItem(*png, source)) {
                captured = store_.insert(*item);
                if (captured)
                    recognize(*captured, *png);
                else
                    QFile::remove(*item->filePath);  // never an item: the blob goes with it
            }
        }
    }
    if (!captured && files.isEmpty()) {
        const QString textType = types.contains(kPlainTextUtf8) ? kPlainTextUtf8 : kPlainText;
        if (types.contains(textType)) {
            if (std::optional<TrayItem> item =
                    CapturedItems::makeStringItem(QString::fromUtf8(clipboard_.data(textType)), source, store_.now()))
                captured = store_.insert(std::move(*item));
        }
    }
    if (!captured) return;
    store_.schedulePersist();
    emit store_.captured(*captured);
}

QStringList ClipboardCapture::existingLocalFiles() const
{
    QStringList paths;
    for (const QUrl& url : UriList::parse(clipboard_.data(kUriList))) {
        if (url.isLocalFile() && url.host().isEmpty() && QFileInfo::exists(url.toLocalFile()))
            paths.append(url.toLocalFile());
    }
    return paths;
}

std::optional<TrayItem> ClipboardCapture::insertFiles(const QStringList& paths, const CaptureSource& source)
{
    // From the last to the first, so the first file ends up in front.
    std::optional<TrayItem> captured;
    for (auto it = paths.crbegin(); it != paths.crend(); ++it) {
        std::optional<TrayItem> item = CapturedItems::makeFileItem(*it, source, store_.now());
        if (!item) continue;
        if (std::optional<TrayItem> inserted = store_.insert(std::move(*item))) captured = inserted;
    }
    return captured;
}

std::optional<QByteArray> ClipboardCapture::imageData(const QStringList& types) const
{
    if (types.contains(kPng)) {
        QByteArray png = clipboard_.data(kPng);
        if (decode(png).isNull()) return std::nullopt;
        return png;
    }
    // Which image types can be read is known only by loading every decoder: asked only when an
    // image is offered.
    const auto isImage = [](const QString& type) { return type.startsWith(u"image/"); };
    if (std::none_of(types.cbegin(), types.cend(), isImage)) return std::nullopt;
    const QList<QByteArray> decodable = QImageReader::supportedMimeTypes();
    const auto chosen = std::find_if(types.cbegin(), types.cend(), [&](const QString& type) {
        return isImage(type) && decodable.contains(type.toLatin1());
    });
    if (chosen == types.cend()) return std::nullopt;
    const QImage image = decode(clipboard_.data(*chosen));
    if (image.isNull()) return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return std::nullopt;
    return png;
}

std::optional<TrayItem> ClipboardCapture::makeImageItem(const QByteArray& png, const CaptureSource& source)
{
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(png, QCryptographicHash::Sha256).toHex());
    if (store_.moveImageToFront(hash, source)) return std::nullopt;

    // The blob is complete on disk before any item names it; a tray kept in memory keeps no images.
    TrayFolder* folder = store_.folder();
    if (!folder) return std::nullopt;
    const QUuid id = QUuid::createUuid();
    const std::optional<QString> path = folder->writeBlob(id, png);
    if (!path) return std::nullopt;

    TrayItem item;
    item.id = id;
    item.kind = TrayItemKind::image;
    item.filePath = *path;
    item.sourceBundleID = source.bundleID;
    item.sourceAppName = source.name;
    item.capturedAt = store_.now();
    item.byteSize = png.size();
    item.contentHash = hash;
    return item;
}

void ClipboardCapture::recognizeText(const TrayItem& item)
{
    if (!item.filePath || (item.kind != TrayItemKind::image && item.kind != TrayItemKind::screenshot)) return;
    const QUuid id = item.id;
    recognizer_.recognizeFile(*item.filePath, this,
                              [this, id](const QString& text) { store_.setRecognizedText(id, text); });
}

void ClipboardCapture::recognize(const TrayItem& item, const QByteArray& png)
{
    // The item's blob holds the same bytes: the reader reads it there when many images wait.
    recognizer_.recognize(png, item.filePath.value_or(QString()), this,
                          [this, id = item.id](const QString& text) { store_.setRecognizedText(id, text); });
}
