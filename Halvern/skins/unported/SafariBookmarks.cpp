#include "skins/unported/SafariBookmarks.h"

#include <algorithm>

namespace {

std::optional<QString> stringOf(const QVariant& value)
{
    return value.typeId() == QMetaType::QString ? std::optional(value.toString()) : std::nullopt;
}

// The list of dictionaries a value holds; entries of another kind are left out.
QList<QVariantMap> dictionariesOf(const QVariant& value)
{
    QList<QVariantMap> out;
    if (value.typeId() != QMetaType::QVariantList) return out;
    for (const QVariant& entry : value.toList()) {
        if (entry.typeId() == QMetaType::QVariantMap) out.append(entry.toMap());
    }
    return out;
}

}  // namespace

QList<Bookmark> SafariBookmarks::readBar(const QVariant& tree)
{
    QList<Bookmark> out;
    if (tree.typeId() != QMetaType::QVariantMap) return out;
    const QList<QVariantMap> top = dictionariesOf(tree.toMap().value(QStringLiteral("Children")));
    const auto bar = std::find_if(top.cbegin(), top.cend(), [](const QVariantMap& entry) {
        return stringOf(entry.value(QStringLiteral("Title"))) == QLatin1String("BookmarksBar");
    });
    if (bar == top.cend()) return out;
    // Only the bar's own leaves: folders inside it are not entered.
    for (const QVariantMap& child : dictionariesOf(bar->value(QStringLiteral("Children")))) {
        if (stringOf(child.value(QStringLiteral("WebBookmarkType"))) != QLatin1String("WebBookmarkTypeLeaf")) continue;
        const std::optional<QString> url = stringOf(child.value(QStringLiteral("URLString")));
        const QVariant uri = child.value(QStringLiteral("URIDictionary"));
        if (!url || uri.typeId() != QMetaType::QVariantMap || !BrowserBookmarks::isWebAddress(*url)) continue;
        const QString title = stringOf(uri.toMap().value(QStringLiteral("title"))).value_or(*url);
        out.append({*url, title, *url});
        if (out.size() == BrowserBookmarks::kMostEntries) break;
    }
    return out;
}
