#include "platform/NotifyPayload.h"

#include "platform/AppIdentity.h"
#include "platform/NotificationImage.h"

#include <glib.h>

#include <memory>

namespace {

constexpr auto kArgumentsType = "(susssasa{sv}i)";

struct VariantUnref {
    void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

// A string child of a tuple, read no further than its bound needs (a UTF-8 character takes at
// most four bytes, or two UTF-16 units).
QString boundedChild(GVariant* tuple, gsize index, qsizetype length)
{
    const VariantPtr child(g_variant_get_child_value(tuple, index));
    gsize size = 0;
    const char* utf8 = g_variant_get_string(child.get(), &size);
    const qsizetype readable = qsizetype(std::min<gsize>(size, gsize(length) * 4));
    return NotifyPayload::bounded(QString::fromUtf8(utf8, readable), length);
}

struct Tag {
    QStringView name;
    qsizetype end = 0;  // just past the closing '>'
};

// The tag that starts at `at` ('<'), when it is one the markup allows.
std::optional<Tag> allowedTag(const QString& text, qsizetype at)
{
    qsizetype i = at + 1;
    if (i < text.size() && text[i] == u'/') ++i;
    const qsizetype nameStart = i;
    while (i < text.size() && text[i].isLetter() && text[i].unicode() < 0x80) ++i;
    const QStringView name = QStringView(text).mid(nameStart, i - nameStart);
    static const QStringList allowed{"b", "i", "u", "a", "img", "br"};
    if (!allowed.contains(name.toString().toLower())) return std::nullopt;
    if (i >= text.size() || !(text[i] == u'>' || text[i] == u'/' || text[i].isSpace())) return std::nullopt;
    const qsizetype close = text.indexOf(u'>', i);
    if (close < 0) return std::nullopt;
    // Attributes hold no '<'; one there means this was no tag.
    if (QStringView(text).mid(i, close - i).contains(u'<')) return std::nullopt;
    return Tag{name, close + 1};
}

// The character of the entity that starts at `at` ('&') and the index just past its ';'.
std::optional<std::pair<QString, qsizetype>> entity(const QString& text, qsizetype at)
{
    const qsizetype semicolon = text.indexOf(u';', at + 1);
    if (semicolon < 0 || semicolon - at > 10) return std::nullopt;
    const QStringView name = QStringView(text).mid(at + 1, semicolon - at - 1);
    static const std::pair<const char*, char16_t> named[] = {
        {"amp", u'&'}, {"lt", u'<'}, {"gt", u'>'}, {"quot", u'"'}, {"apos", u'\''}};
    for (const auto& [word, character] : named) {
        if (name == QLatin1String(word)) return std::pair{QString(QChar(character)), semicolon + 1};
    }
    if (name.size() < 2 || name[0] != u'#') return std::nullopt;
    const bool hex = name[1] == u'x' || name[1] == u'X';
    const QStringView digits = name.mid(hex ? 2 : 1);
    if (digits.isEmpty()) return std::nullopt;
    bool ok = false;
    const uint code = digits.toUInt(&ok, hex ? 16 : 10);
    // Digits only: toUInt would take a sign or spaces.
    for (QChar c : digits) {
        if (!(c.isDigit() || (hex && QStringLiteral("abcdefABCDEF").contains(c)))) ok = false;
    }
    if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
    const char32_t scalar = code;
    return std::pair{QString::fromUcs4(&scalar, 1), semicolon + 1};
}

// The picture of an "image-data" hint (older servers call it "image_data" or "icon_data"):
// null when absent or not valid pixels.
QImage hintedPixels(GVariant* hints)
{
    for (const char* key : {"image-data", "image_data", "icon_data"}) {
        const VariantPtr value{g_variant_lookup_value(hints, key, G_VARIANT_TYPE("(iiibiiay)"))};
        if (!value) continue;
        gint32 width = 0, height = 0, rowstride = 0, bitsPerSample = 0, channels = 0;
        gboolean hasAlpha = FALSE;
        GVariant* pixels = nullptr;
        g_variant_get(value.get(), "(iiibii@ay)", &width, &height, &rowstride, &hasAlpha, &bitsPerSample, &channels,
                      &pixels);
        const VariantPtr owned(pixels);
        gsize size = 0;
        const auto* data = static_cast<const char*>(g_variant_get_fixed_array(pixels, &size, 1));
        return NotificationImage::fromPixels(width, height, rowstride, hasAlpha, bitsPerSample, channels,
                                             QByteArrayView(data, qsizetype(size)));
    }
    return {};
}

// The local file a string names, when it is one and no longer than a path can be.
QString localFile(GVariant* string)
{
    gsize size = 0;
    const char* utf8 = g_variant_get_string(string, &size);
    if (size > gsize(NotifyPayload::maxImagePath)) return {};
    return NotificationImage::localPath(QString::fromUtf8(utf8, qsizetype(size)));
}

}  // namespace

QString NotifyPayload::bounded(const QString& text, qsizetype length)
{
    if (text.size() <= length) return text;
    qsizetype cut = std::max<qsizetype>(length, 0);
    if (cut > 0 && text[cut - 1].isHighSurrogate() && text[cut].isLowSurrogate()) --cut;
    return text.left(cut);
}

QString NotifyPayload::plainText(const QString& markup)
{
    QString text;
    text.reserve(markup.size());
    qsizetype i = 0;
    while (i < markup.size()) {
        const QChar c = markup[i];
        if (c == u'<') {
            if (const std::optional<Tag> tag = allowedTag(markup, i)) {
                if (tag->name.compare(QLatin1String("br"), Qt::CaseInsensitive) == 0) text.append(u'\n');
                i = tag->end;
                continue;
            }
        } else if (c == u'&') {
            if (const auto decoded = entity(markup, i)) {
                text.append(decoded->first);
                i = decoded->second;
                continue;
            }
        }
        text.append(c);
        ++i;
    }
    return text;
}

std::optional<PostedNotification> NotifyPayload::decode(GVariant* arguments)
{
    if (!arguments || !g_variant_is_of_type(arguments, G_VARIANT_TYPE(kArgumentsType))) return std::nullopt;

    PostedNotification notification;
    const VariantPtr hints(g_variant_get_child_value(arguments, 6));
    if (const VariantPtr entry{g_variant_lookup_value(hints.get(), "desktop-entry", nullptr)}) {
        if (!g_variant_is_of_type(entry.get(), G_VARIANT_TYPE_STRING)) return std::nullopt;
        gsize size = 0;
        const char* utf8 = g_variant_get_string(entry.get(), &size);
        if (size <= gsize(maxDesktopEntry) + 8) {
            const QString id = AppIdentity::withoutDesktopSuffix(QString::fromUtf8(utf8, qsizetype(size)));
            if (id.size() <= maxDesktopEntry && AppIdentity::isPlainDesktopId(id)) notification.desktopEntry = id;
        }
    }
    notification.appName = boundedChild(arguments, 0, maxAppName);
    const VariantPtr replaces(g_variant_get_child_value(arguments, 1));
    notification.replacesID = g_variant_get_uint32(replaces.get());
    notification.summary = boundedChild(arguments, 3, maxSummary);
    notification.body = bounded(plainText(boundedChild(arguments, 4, maxBodyMarkup)), maxBody);
    // The sender's picture: pixels in a hint, else a file named by a hint, else an app icon that
    // is a file (an icon name is the app's, not the sender's).
    notification.image = hintedPixels(hints.get());
    if (notification.image.isNull()) {
        for (const char* key : {"image-path", "image_path"}) {
            const VariantPtr path{g_variant_lookup_value(hints.get(), key, G_VARIANT_TYPE_STRING)};
            if (path && !(notification.imagePath = localFile(path.get())).isEmpty()) break;
        }
        if (notification.imagePath.isEmpty()) {
            const VariantPtr icon(g_variant_get_child_value(arguments, 2));
            notification.imagePath = localFile(icon.get());
        }
    }
    return notification;
}

std::optional<PostedNotification> NotifyPayload::decodeSerialized(const QByteArray& data, const QByteArray& typeString)
{
    // A value has a definite type: "?" or "*" stand for any type and make none.
    if (!g_variant_type_string_is_valid(typeString.constData()) ||
        !g_variant_type_is_definite(G_VARIANT_TYPE(typeString.constData()))) {
        return std::nullopt;
    }
    // GVariant reads the bytes in place; a copy it owns keeps them aligned and alive.
    GBytes* bytes = g_bytes_new(data.constData(), gsize(data.size()));
    const VariantPtr arguments(
        g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE(typeString.constData()), bytes, /*trusted=*/FALSE)));
    g_bytes_unref(bytes);
    return decode(arguments.get());
}
