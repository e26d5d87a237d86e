#include "tray/TrayItemLook.h"
#include "foundation/Localised.h"
#include "foundation/VisibleText.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

namespace TrayItemLook {

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

}  // namespace

QString kindSymbol(TrayItemKind kind)
{
    switch (kind) {
    case TrayItemKind::text: return QStringLiteral("text.alignleft");
    case TrayItemKind::link: return QStringLiteral("link");
    case TrayItemKind::color: return QStringLiteral("paintpalette.fill");
    case TrayItemKind::image: return QStringLiteral("photo.fill");
    case TrayItemKind::file: return QStringLiteral("doc.fill");
    case TrayItemKind::screenshot: return QStringLiteral("camera.viewfinder");
    case TrayItemKind::screenRecording: return QStringLiteral("video.fill");
    }
    return QStringLiteral("doc.fill");
}

QString flashSymbol(TrayItemKind kind)
{
    switch (kind) {
    case TrayItemKind::screenRecording: return QStringLiteral("record.circle.fill");
    case TrayItemKind::screenshot: return QStringLiteral("camera.viewfinder");
    case TrayItemKind::file: return QStringLiteral("doc.fill");
    default: return QStringLiteral("clipboard.fill");
    }
}

QString domain(const std::optional<QString>& text)
{
    if (!text) return {};
    const QUrl url(*text, QUrl::StrictMode);
    QString host = url.isValid() ? url.host() : QString();
    if (host.isEmpty()) return *text;
    if (host.startsWith(QLatin1String("www."))) host.remove(0, 4);
    return host;
}

std::optional<quint32> swatchRgb(const std::optional<QString>& text)
{
    if (!text || text->isEmpty()) return std::nullopt;
    // The first character is dropped whatever it is (normally "#"); a surrogate pair counts as
    // one character.
    const qsizetype first = text->at(0).isHighSurrogate() && text->size() > 1 ? 2 : 1;
    const QStringView digits = QStringView(*text).mid(first);
    if (digits.size() != 6) return std::nullopt;
    quint32 rgb = 0;
    for (const QChar c : digits) {
        const int value = hexDigit(c);
        if (value < 0) return std::nullopt;
        rgb = rgb << 4 | quint32(value);
    }
    return rgb;
}

QColor unreadableSwatch() { return QColor::fromRgbF(0.557f, 0.557f, 0.576f); }

QColor swatchColor(const std::optional<QString>& text)
{
    const std::optional<quint32> rgb = swatchRgb(text);
    if (!rgb) return unreadableSwatch();
    return QColor::fromRgb(int(*rgb >> 16 & 0xff), int(*rgb >> 8 & 0xff), int(*rgb & 0xff));
}

bool swatchIsLight(const std::optional<QString>& text)
{
    const std::optional<quint32> rgb = swatchRgb(text);
    if (!rgb) return false;
    // In thousandths, so a grey right at the threshold is not tipped over by rounding.
    const quint32 weighted = 299 * (*rgb >> 16 & 0xff) + 587 * (*rgb >> 8 & 0xff) + 114 * (*rgb & 0xff);
    return weighted > 150'000;
}

QString relativeTime(const QDateTime& capturedAt, const QDateTime& now)
{
    if (!capturedAt.isValid() || !now.isValid()) return localised("now");
    const qint64 seconds = capturedAt.secsTo(now);  // positive: in the past
    const qint64 magnitude = seconds < 0 ? -seconds : seconds;
    if (magnitude < 60) return localised("now");

    constexpr qint64 minute = 60, hour = 3600, day = 86400, week = 7 * day;
    constexpr qint64 month = 30 * day, year = 365 * day;
    struct Unit {
        qint64 seconds;
        const char* one;
        const char* many;
    };
    // Abbreviated units as file managers and mail clients write them.
    static constexpr Unit units[] = {
        {year, "%1 yr.", "%1 yr."}, {month, "%1 mo.", "%1 mo."}, {week, "%1 wk.", "%1 wk."},
        {day, "%1 day", "%1 days"}, {hour, "%1 hr.", "%1 hr."},  {minute, "%1 min.", "%1 min."},
    };
    for (const Unit& unit : units) {
        if (magnitude < unit.seconds) continue;
        const qint64 count = magnitude / unit.seconds;
        const QString amount = localised(count == 1 ? unit.one : unit.many).arg(count);
        return seconds > 0 ? localised("%1 ago").arg(amount) : localised("in %1").arg(amount);
    }
    return localised("now");
}

bool showsSize(const TrayItem& item)
{
    switch (item.kind) {
    case TrayItemKind::image:
    case TrayItemKind::file:
    case TrayItemKind::screenshot:
    case TrayItemKind::screenRecording: return item.byteSize >= 1 && !item.folder;
    default: return false;
    }
}

QString fileName(const std::optional<QString>& filePath)
{
    if (!filePath) return localised("File");
    return visibleText(QFileInfo(*filePath).fileName(), true);
}

QString flashText(const TrayItem& item)
{
    if (item.kind == TrayItemKind::file && item.filePath) {
        const QString name = fileName(item.filePath);
        if (!name.isEmpty()) return name;
    }
    return label(item.kind);
}

}  // namespace TrayItemLook
