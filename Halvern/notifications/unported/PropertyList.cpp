#include "notifications/unported/PropertyList.h"

#include "platform/NotifyPayload.h"

#include <plist/plist.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// A binary list: the magic, the objects, the table of their offsets, and a 32-byte trailer
// (six unused bytes, the offset size, the reference size, the number of objects, the top
// object, where the offset table starts).
constexpr qsizetype kMagicLength = 8;
constexpr qsizetype kTrailerLength = 32;

// The big-endian unsigned number of `size` bytes at `at`; none when it does not fit in `bytes`.
std::optional<quint64> bigEndian(const QByteArray& bytes, quint64 at, quint64 size)
{
    if (size < 1 || size > 8 || at > quint64(bytes.size()) || size > quint64(bytes.size()) - at) return std::nullopt;
    quint64 value = 0;
    for (quint64 i = 0; i < size; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[qsizetype(at + i)]);
    return value;
}

bool isContainerMarker(unsigned char marker)
{
    const int type = marker >> 4;
    return type == 0xA || type == 0xC || type == 0xD;  // array, set, dictionary
}

plist_t itemOfType(void* dictionary, const char* key, plist_type type)
{
    if (!dictionary) return nullptr;
    plist_t item = plist_dict_get_item(dictionary, key);
    return item && plist_get_node_type(item) == type ? item : nullptr;
}

}  // namespace

bool PropertyList::sharesContainers(const QByteArray& bytes)
{
    if (!plist_is_binary(bytes.constData(), uint32_t(bytes.size()))) return false;
    if (bytes.size() < kMagicLength + kTrailerLength) return true;
    const quint64 trailer = quint64(bytes.size() - kTrailerLength);
    const quint64 offsetSize = static_cast<unsigned char>(bytes[qsizetype(trailer + 6)]);
    const quint64 referenceSize = static_cast<unsigned char>(bytes[qsizetype(trailer + 7)]);
    const std::optional<quint64> count = bigEndian(bytes, trailer + 8, 8);
    const std::optional<quint64> tableAt = bigEndian(bytes, trailer + 24, 8);
    if (!count || !tableAt || offsetSize < 1 || offsetSize > 8 || referenceSize < 1 || referenceSize > 8) return true;
    if (*count == 0 || *tableAt < kMagicLength || *tableAt > trailer || (trailer - *tableAt) / offsetSize < *count) {
        return true;
    }

    std::vector<quint64> offsets(*count);
    for (quint64 i = 0; i < *count; ++i) {
        const std::optional<quint64> offset = bigEndian(bytes, *tableAt + i * offsetSize, offsetSize);
        if (!offset || *offset < kMagicLength || *offset >= *tableAt) return true;
        offsets[i] = *offset;
    }
    const auto marker = [&](quint64 object) { return static_cast<unsigned char>(bytes[qsizetype(offsets[object])]); };

    std::vector<unsigned char> references(*count, 0);
    for (quint64 object = 0; object < *count; ++object) {
        const unsigned char head = marker(object);
        if (!isContainerMarker(head)) continue;
        quint64 at = offsets[object] + 1;
        quint64 entries = head & 0x0F;
        if (entries == 0x0F) {  // the count follows as an integer object
            const std::optional<quint64> intMarker = bigEndian(bytes, at, 1);
            if (!intMarker || (*intMarker >> 4) != 0x1 || (*intMarker & 0x0F) > 3) return true;
            const quint64 intSize = quint64(1) << (*intMarker & 0x0F);
            const std::optional<quint64> value = bigEndian(bytes, at + 1, intSize);
            if (!value) return true;
            entries = *value;
            at += 1 + intSize;
        }
        if (entries > quint64(bytes.size())) return true;
        const quint64 referenceCount = (head >> 4) == 0xD ? entries * 2 : entries;
        if (referenceCount > (*tableAt - std::min(at, *tableAt)) / referenceSize) return true;
        for (quint64 i = 0; i < referenceCount; ++i) {
            const std::optional<quint64> target = bigEndian(bytes, at + i * referenceSize, referenceSize);
            if (!target || *target >= *count) return true;
            if (isContainerMarker(marker(*target)) && ++references[*target] > 1) return true;
        }
    }
    return false;
}

std::optional<PropertyList> PropertyList::parseDictionary(const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.size() > qsizetype(std::numeric_limits<uint32_t>::max())) return std::nullopt;
    if (sharesContainers(bytes)) return std::nullopt;
    plist_t raw = nullptr;
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &raw);
    std::shared_ptr<void> root(raw, [](void* node) {
        if (node) plist_free(node);
    });
    if (!raw || plist_get_node_type(raw) != PLIST_DICT) return std::nullopt;
    return PropertyList(std::move(root));
}

QString PropertyList::Dictionary::string(const char* key, qsizetype maxLength) const
{
    plist_t item = itemOfType(node_, key, PLIST_STRING);
    if (!item) return {};
    uint64_t length = 0;
    const char* text = plist_get_string_ptr(item, &length);
    if (!text) return {};
    // A UTF-16 unit takes at most three bytes of UTF-8: more bytes are never needed.
    const auto bytes = qsizetype(std::min<uint64_t>(length, uint64_t(maxLength) * 3 + 3));
    return NotifyPayload::bounded(QString::fromUtf8(text, bytes), maxLength);
}

PropertyList::Dictionary PropertyList::Dictionary::dictionary(const char* key) const
{
    return Dictionary(itemOfType(node_, key, PLIST_DICT));
}
