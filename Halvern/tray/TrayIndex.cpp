#include "tray/TrayIndex.h"

#include "platform/LocalFile.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cmath>

namespace {

const QString kId = QStringLiteral("id");
const QString kKind = QStringLiteral("kind");
const QString kText = QStringLiteral("text");
const QString kFilePath = QStringLiteral("filePath");
const QString kSourceBundleID = QStringLiteral("sourceBundleID");
const QString kSourceAppName = QStringLiteral("sourceAppName");
const QString kCapturedAt = QStringLiteral("capturedAt");
const QString kByteSize = QStringLiteral("byteSize");
const QString kOcrText = QStringLiteral("ocrText");
const QString kPinned = QStringLiteral("pinned");
const QString kContentHash = QStringLiteral("contentHash");

// The largest integer a JSON number (a double) holds exactly.
constexpr double kMaxExactInteger = 9007199254740992.0;
// "capturedAt" beyond this many seconds either side of the origin (some 3000 years) is not a
// capture time.
constexpr double kMaxSecondsFromOrigin = 1e11;

QString idText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

bool isHexDigit(QChar c, bool upperAllowed)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (upperAllowed && c >= u'A' && c <= u'F');
}

// The 8-4-4-4-12 form of hex digits, nothing else (no braces, no URN prefix).
std::optional<QUuid> parseId(const QString& text)
{
    if (text.size() != 36) return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != u'-' : !isHexDigit(text[i], true)) return std::nullopt;
    }
    const QUuid id = QUuid::fromString(text);
    if (id.isNull() && text != QStringLiteral("00000000-0000-0000-0000-000000000000")) return std::nullopt;
    return id;
}

bool isContentHash(const QString& text)
{
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](QChar c) { return isHexDigit(c, false); });
}

// Reads one optional string key: absent or null gives none, a string gives it, anything else
// is an error.
bool readOptionalString(const QJsonObject& object, const QString& key, std::optional<QString>& out)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) return true;
    if (!value.isString()) return false;
    out = value.toString();
    return true;
}

void writeOptionalString(QJsonObject& object, const QString& key, const std::optional<QString>& value)
{
    if (value) object.insert(key, *value);
}

std::optional<TrayItem> decodeItem(const QJsonValue& value, QString& error)
{
    const auto fail = [&error](const QString& why) -> std::optional<TrayItem> {
        error = why;
        return std::nullopt;
    };
    if (!value.isObject()) return fail(QStringLiteral("an entry is not an object"));
    const QJsonObject object = value.toObject();
    TrayItem item;

    const QJsonValue id = object.value(kId);
    if (!id.isString()) return fail(QStringLiteral("an entry has no id"));
    const std::optional<QUuid> parsedId = parseId(id.toString());
    if (!parsedId) return fail(QStringLiteral("an entry has a malformed id"));
    item.id = *parsedId;

    const QJsonValue kind = object.value(kKind);
    const std::optional<TrayItemKind> parsedKind =
        kind.isString() ? trayItemKindFromRaw(kind.toString()) : std::nullopt;
    if (!parsedKind) return fail(QStringLiteral("an entry has no known kind"));
    item.kind = *parsedKind;

    const QJsonValue capturedAt = object.value(kCapturedAt);
    if (!capturedAt.isDouble() || !std::isfinite(capturedAt.toDouble()) ||
        std::abs(capturedAt.toDouble()) > kMaxSecondsFromOrigin) {
        return fail(QStringLiteral("an entry has no capture time"));
    }
    const double msecs = (capturedAt.toDouble() + double(TrayIndex::referenceDateOffset)) * 1000.0;
    item.capturedAt = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(msecs)), Qt::UTC);

    const QJsonValue byteSize = object.value(kByteSize);
    const double size = byteSize.toDouble(-1);
    if (!byteSize.isDouble() || size < 0 || size > kMaxExactInteger || std::floor(size) != size) {
        return fail(QStringLiteral("an entry has no byte size"));
    }
    item.byteSize = qint64(size);

    const QJsonValue pinned = object.value(kPinned);
    if (pinned.isBool()) {
        item.pinned = pinned.toBool();
    } else if (!pinned.isUndefined() && !pinned.isNull()) {
        return fail(QStringLiteral("an entry's pin is not a Boolean"));
    }

    if (!readOptionalString(object, kText, item.text) || !readOptionalString(object, kFilePath, item.filePath) ||
        !readOptionalString(object, kSourceBundleID, item.sourceBundleID) ||
        !readOptionalString(object, kSourceAppName, item.sourceAppName) ||
        !readOptionalString(object, kOcrText, item.ocrText) ||
        !readOptionalString(object, kContentHash, item.contentHash)) {
        return fail(QStringLiteral("an entry has a value of the wrong type"));
    }
    if (item.filePath && (item.filePath->isEmpty() || !LocalFile::isAbsolutePath(*item.filePath) ||
                          item.filePath->contains(QChar(u'\0')))) {
        return fail(QStringLiteral("an entry's path is not absolute"));
    }
    if (item.contentHash && !isContentHash(*item.contentHash)) {
        return fail(QStringLiteral("an entry has a malformed content hash"));
    }
    return item;
}

}  // namespace

namespace TrayIndex {

QByteArray encode(const QList<TrayItem>& items)
{
    QJsonArray array;
    for (const TrayItem& item : items) {
        QJsonObject object;
        object.insert(kId, idText(item.id));
        object.insert(kKind, rawValue(item.kind));
        writeOptionalString(object, kText, item.text);
        writeOptionalString(object, kFilePath, item.filePath);
        writeOptionalString(object, kSourceBundleID, item.sourceBundleID);
        writeOptionalString(object, kSourceAppName, item.sourceAppName);
        object.insert(kCapturedAt, double(item.capturedAt.toMSecsSinceEpoch()) / 1000.0 - double(referenceDateOffset));
        object.insert(kByteSize, double(item.byteSize));
        writeOptionalString(object, kOcrText, item.ocrText);
        object.insert(kPinned, item.pinned);
        writeOptionalString(object, kContentHash, item.contentHash);
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

Decoded decode(const QByteArray& bytes)
{
    if (bytes.size() > maxFileBytes) return {std::nullopt, QStringLiteral("the file is too large")};
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return {std::nullopt, QStringLiteral("malformed JSON at offset %1").arg(parseError.offset)};
    }
    if (!document.isArray()) return {std::nullopt, QStringLiteral("the file is not a list")};
    QList<TrayItem> items;
    const QJsonArray array = document.array();
    items.reserve(array.size());
    for (const QJsonValue& value : array) {
        QString error;
        std::optional<TrayItem> item = decodeItem(value, error);
        if (!item) return {std::nullopt, QStringLiteral("entry %1: %2").arg(items.size()).arg(error)};
        items.append(std::move(*item));
    }
    return {std::move(items), {}};
}

QList<TrayItem> keepLoadable(const QList<TrayItem>& items)
{
    QList<TrayItem> kept;
    QSet<QString> keys;
    QSet<QUuid> ids;
    for (const TrayItem& item : items) {
        const QFileInfo file(item.filePath.value_or(QString()));
        if (item.filePath && !file.exists()) continue;
        const QString key = rawValue(item.kind) + u'|' + item.text.value_or(item.filePath.value_or(idText(item.id)));
        if (keys.contains(key) || ids.contains(item.id)) continue;
        keys.insert(key);
        ids.insert(item.id);
        kept.append(item);
        kept.last().folder = item.filePath && file.isDir();
    }
    return kept;
}

}  // namespace TrayIndex
