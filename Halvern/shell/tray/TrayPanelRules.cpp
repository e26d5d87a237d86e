#include "shell/tray/TrayPanelRules.h"

#include "sensing/KeyNames.h"
#include "skins/SkinCatalog.h"
#include "shell/kit/IslandText.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <initializer_list>

namespace {

bool containsAny(const QString& id, std::initializer_list<const char*> needles)
{
    return std::any_of(needles.begin(), needles.end(),
                       [&](const char* needle) { return id.contains(QLatin1String(needle)); });
}

}  // namespace

namespace TrayPanel {

QList<TrayItem> visibleItems(const QList<TrayItem>& items, std::optional<TrayItemKind> filter, const QString& query)
{
    QList<TrayItem> shown;
    for (const TrayItem& item : items) {
        if ((!filter || item.kind == *filter) && item.matches(query)) shown.append(item);
    }
    std::stable_sort(shown.begin(), shown.end(), [](const TrayItem& a, const TrayItem& b) {
        if (a.pinned != b.pinned) return a.pinned;
        return a.capturedAt > b.capturedAt;
    });
    return shown;
}

int count(const QList<TrayItem>& items, std::optional<TrayItemKind> kind, const QString& query)
{
    return int(std::count_if(items.begin(), items.end(), [&](const TrayItem& item) {
        return (!kind || item.kind == *kind) && item.matches(query);
    }));
}

QList<TrayItemKind> pillKinds(const QList<TrayItem>& items, const QString& query)
{
    QList<TrayItemKind> kinds;
    for (TrayItemKind kind : allTrayItemKinds()) {
        if (count(items, kind, query) >= 1) kinds.append(kind);
    }
    return kinds;
}

QString pillLabel(std::optional<TrayItemKind> kind)
{
    return kind ? label(*kind) + QLatin1Char('s') : islandText("All");
}

QString emptyText(const QList<TrayItem>& items, const QString& query)
{
    if (!query.isEmpty()) return islandText("No matches");
    if (!items.isEmpty()) return islandText("Nothing of this type yet");
    return islandText("Copy anything — it lands here. Press %1 and let go, or hold %2 and swipe down over the notch.")
        .arg(KeyNames::trayChord(), KeyNames::traySwipeModifier());
}

QList<TrayItemKind> destinationKinds(const QString& bundleID)
{
    using K = TrayItemKind;
    const QString id = bundleID.toLower();
    if (containsAny(id, {"figma", "sketch", "canva", "affinity", "adobe", "gimp", "inkscape", "krita"}))
        return {K::color, K::image};
    if (containsAny(id, {"terminal", "iterm", "warp", "xcode", "cursor", "vscode", "microsoft.vscode", "jetbrains",
                         "ghostty", "konsole", "kitty", "alacritty", "xterm"}))
        return {K::text};
    if (SkinCatalog::definition(bundleID, QString()).kind == SkinKind::browser) return {K::link};
    if (containsAny(id, {"mail", "slack", "whatsapp", "telegram", "thunderbird", "evolution", "libreoffice"}))
        return {K::text, K::image};
    return {};
}

std::optional<TrayItemKind> destinationFilter(const std::optional<QString>& frontBundleID, const QList<TrayItem>& items,
                                              std::optional<TrayItemKind> filter, const QString& query)
{
    if (filter || !query.isEmpty() || !frontBundleID) return std::nullopt;
    for (TrayItemKind kind : destinationKinds(*frontBundleID)) {
        if (std::any_of(items.begin(), items.end(), [&](const TrayItem& item) { return item.kind == kind; }))
            return kind;
    }
    return std::nullopt;
}

QString dayLabel(const std::optional<QDateTime>& date, const QDateTime& now)
{
    if (!date || !date->isValid()) return QString();
    const QDate day = date->toLocalTime().date();
    const QDate today = now.toLocalTime().date();
    if (day == today) return islandText("Today");
    if (day == today.addDays(-1)) return islandText("Yesterday");
    return QLocale().toString(day, QStringLiteral("ddd, MMM d"));
}

QList<TrayItem> itemsToCopy(const QList<TrayItem>& visible, const QSet<QUuid>& selection)
{
    QList<TrayItem> chosen;
    for (const TrayItem& item : visible) {
        if (selection.contains(item.id)) chosen.append(item);
    }
    return chosen;
}

}  // namespace TrayPanel
