#include "tray/TrayItem.h"

#include <QFileInfo>

namespace {

struct KindInfo {
    TrayItemKind kind;
    const char* raw;
    const char* label;
    QColor tint;
};

const QList<KindInfo>& kindTable()
{
    static const QList<KindInfo> table{
        {TrayItemKind::text, "text", "Text", QColor::fromRgbF(0.75f, 0.75f, 0.75f)},
        {TrayItemKind::link, "link", "Link", QColor::fromRgbF(0.30f, 0.64f, 1.00f)},
        {TrayItemKind::color, "color", "Color", QColor::fromRgbF(0.72f, 0.35f, 0.90f)},
        {TrayItemKind::image, "image", "Image", QColor::fromRgbF(0.22f, 0.72f, 0.42f)},
        {TrayItemKind::file, "file", "File", QColor::fromRgbF(0.98f, 0.62f, 0.15f)},
        {TrayItemKind::screenshot, "screenshot", "Screenshot", QColor::fromRgbF(0.34f, 0.60f, 1.00f)},
        {TrayItemKind::screenRecording, "screenRecording", "Recording", QColor::fromRgbF(1.00f, 0.36f, 0.32f)},
    };
    return table;
}

const KindInfo& info(TrayItemKind kind) { return kindTable()[static_cast<int>(kind)]; }

QString lastPathComponent(const QString& path) { return QFileInfo(path).fileName(); }

QString trimmedOfSpacesAndTabs(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text[begin])) ++begin;
    while (end > begin && blank(text[end - 1])) --end;
    return text.mid(begin, end - begin);
}

}  // namespace

const QList<TrayItemKind>& allTrayItemKinds()
{
    static const QList<TrayItemKind> kinds = [] {
        QList<TrayItemKind> all;
        for (const KindInfo& row : kindTable()) all.append(row.kind);
        return all;
    }();
    return kinds;
}

QString rawValue(TrayItemKind kind) { return QString::fromLatin1(info(kind).raw); }

std::optional<TrayItemKind> trayItemKindFromRaw(const QString& raw)
{
    for (const KindInfo& row : kindTable()) {
        if (raw == QLatin1String(row.raw)) return row.kind;
    }
    return std::nullopt;
}

QString label(TrayItemKind kind) { return QString::fromLatin1(info(kind).label); }

QColor tint(TrayItemKind kind) { return info(kind).tint; }

bool isScreenCapture(TrayItemKind kind)
{
    return kind == TrayItemKind::screenshot || kind == TrayItemKind::screenRecording;
}

QString TrayItem::preview() const
{
    switch (kind) {
    case TrayItemKind::text:
    case TrayItemKind::link:
    case TrayItemKind::color: return text.value_or(QString());
    case TrayItemKind::image: return QStringLiteral("Image");
    case TrayItemKind::file:
    case TrayItemKind::screenshot:
    case TrayItemKind::screenRecording: return filePath ? lastPathComponent(*filePath) : label(kind);
    }
    return QString();
}

bool TrayItem::matches(const QString& query) const
{
    const QString needle = trimmedOfSpacesAndTabs(query);
    if (needle.isEmpty()) return true;
    auto contains = [&](const std::optional<QString>& field) {
        return field && field->contains(needle, Qt::CaseInsensitive);
    };
    return contains(text) || contains(ocrText) || contains(sourceAppName) || contains(label(kind)) ||
           (filePath && contains(lastPathComponent(*filePath)));
}
