#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// What a tray entry holds. The order is the order of the kind filters in the tray views.
enum class TrayItemKind { text, link, color, image, file, screenshot, screenRecording };

const QList<TrayItemKind>& allTrayItemKinds();
// The stored form and identity of a kind: "text", "link", ..., "screenRecording".
QString rawValue(TrayItemKind kind);
std::optional<TrayItemKind> trayItemKindFromRaw(const QString& raw);
// The display word ("Text", "Link", ..., "Recording"), also searched by TrayItem::matches.
QString label(TrayItemKind kind);
QColor tint(TrayItemKind kind);
bool isScreenCapture(TrayItemKind kind);

// One tray entry. Text, link and colour items carry `text`; images, files and screen captures
// carry `filePath` (an absolute path, no URL scheme).
struct TrayItem {
    QUuid id;
    TrayItemKind kind = TrayItemKind::text;
    std::optional<QString> text;
    std::optional<QString> filePath;
    std::optional<QString> sourceBundleID;
    std::optional<QString> sourceAppName;
    QDateTime capturedAt;
    qint64 byteSize = 0;
    std::optional<QString> ocrText;      // words recognised in an image or screenshot
    bool pinned = false;                 // a pinned item is never dropped by the cap
    std::optional<QString> contentHash;  // images only: SHA-256 of the PNG bytes, lower-case hex
    // The path names a folder, as it did when the item was made or loaded; not stored.
    bool folder = false;

    // The one-line caption of the item.
    QString preview() const;
    // Whether the item answers the tray search `query` (trimmed of spaces and tabs only;
    // an empty query matches everything).
    bool matches(const QString& query) const;

    // Two items are the same entry in the same visible state when identity, pin and
    // recognised text agree; the other fields do not take part.
    friend bool operator==(const TrayItem& a, const TrayItem& b)
    {
        return a.id == b.id && a.pinned == b.pinned && a.ocrText == b.ocrText;
    }
};
