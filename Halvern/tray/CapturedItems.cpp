#include "tray/CapturedItems.h"

#include <QFileInfo>
#include <QTextBoundaryFinder>
#include <QUrl>
#include <QUuid>

namespace {

QString trimmedOfSpacesAndTabs(const QString& string)
{
    qsizetype begin = 0;
    qsizetype end = string.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(string.at(begin))) ++begin;
    while (end > begin && blank(string.at(end - 1))) --end;
    return string.mid(begin, end - begin);
}

bool allHexDigits(QStringView body)
{
    return std::all_of(body.begin(), body.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
}

// Whether `string` has more than `limit` user-perceived characters; stops counting past it.
bool longerThan(const QString& string, int limit)
{
    if (string.size() <= limit) return false;  // a character is at least one code unit
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, string);
    int count = 0;
    while (graphemes.toNextBoundary() != -1) {
        if (++count > limit) return true;
    }
    return false;
}

bool hasLineBreak(const QString& string)
{
    return std::any_of(string.begin(), string.end(), [](QChar c) {
        return (c >= u'\n' && c <= u'\r') || c == QChar(0x85) || c == QChar(0x2028) || c == QChar(0x2029);
    });
}

// An absolute web address with a host, as a strict URL parser reads it.
bool parsesAsWebURL(const QString& string)
{
    const QUrl url(string, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty();
}

TrayItem makeItem(TrayItemKind kind, const CaptureSource& source, const QDateTime& now)
{
    TrayItem item;
    item.id = QUuid::createUuid();
    item.kind = kind;
    item.sourceBundleID = source.bundleID;
    item.sourceAppName = source.name;
    item.capturedAt = now;
    return item;
}

}  // namespace

namespace CapturedItems {

std::optional<QString> normalizedHexColor(const QString& string)
{
    const QString t = trimmedOfSpacesAndTabs(string);
    const bool hashed = t.startsWith(u'#');
    const QStringView body = QStringView(t).mid(hashed ? 1 : 0);
    const bool sixOrThree = body.size() == 6 || (hashed && body.size() == 3);
    const bool hasDigit = std::any_of(body.begin(), body.end(), [](QChar c) { return c.isDigit() && c < u'\x80'; });
    if (sixOrThree && allHexDigits(body) && (hashed || hasDigit)) {
        QString digits = body.toString().toUpper();
        if (digits.size() == 3) digits = QString(digits[0]) + digits[0] + digits[1] + digits[1] + digits[2] + digits[2];
        return QLatin1Char('#') + digits;
    }

    const QString lower = t.toLower();
    if (!(lower.startsWith(u"rgb(") || lower.startsWith(u"rgba(")) || !lower.endsWith(u')')) return std::nullopt;
    const qsizetype open = lower.indexOf(u'(');
    const QStringList pieces = lower.mid(open + 1, lower.size() - open - 2).split(u',', Qt::SkipEmptyParts);
    if (pieces.size() < 3) return std::nullopt;
    int channels[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        channels[i] = trimmedOfSpacesAndTabs(pieces[i]).toInt(&ok, 10);
        if (!ok || channels[i] < 0 || channels[i] > 255) return std::nullopt;
    }
    return QString::asprintf("#%02X%02X%02X", channels[0], channels[1], channels[2]);
}

bool looksLikeLink(const QString& string)
{
    if (hasLineBreak(string) || string.contains(u' ')) return false;
    const QString lower = string.toLower();
    if (lower.startsWith(u"http://") || lower.startsWith(u"https://")) return parsesAsWebURL(string);
    return lower.startsWith(u"www.") && string.size() >= 7 && parsesAsWebURL(QStringLiteral("https://") + string);
}

std::optional<TrayItem> makeStringItem(const QString& string, const CaptureSource& source, const QDateTime& now)
{
    const QString trimmed = string.trimmed();
    if (trimmed.isEmpty() || longerThan(trimmed, kMaxTextLength)) return std::nullopt;

    TrayItem item;
    if (std::optional<QString> colour = normalizedHexColor(trimmed)) {
        item = makeItem(TrayItemKind::color, source, now);
        item.text = *colour;
    } else if (looksLikeLink(trimmed)) {
        item = makeItem(TrayItemKind::link, source, now);
        item.text = trimmed.toLower().startsWith(u"http") ? trimmed : QStringLiteral("https://") + trimmed;
    } else {
        item = makeItem(TrayItemKind::text, source, now);
        item.text = trimmed;
    }
    item.byteSize = item.text->toUtf8().size();
    return item;
}

std::optional<TrayItem> makeFileItem(const QString& path, const CaptureSource& source, const QDateTime& now)
{
    const QFileInfo info(path);
    if (!info.exists()) return std::nullopt;
    TrayItem item = makeItem(TrayItemKind::file, source, now);
    item.filePath = path;
    item.byteSize = info.size();  // for a folder: the entry's own size
    item.folder = info.isDir();
    return item;
}

}  // namespace CapturedItems
