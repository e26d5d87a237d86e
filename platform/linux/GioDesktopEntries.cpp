#include "platform/linux/GioDesktopEntries.h"

#include "platform/AppIdentity.h"

#include "platform/linux/Gio.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <vector>

namespace {

// A name is shown on one line in the island: longer ones are someone else's data, not a name.
constexpr qsizetype kMaxNameLength = 256;
// Longer Icon= values are no theme name and no path the island will open.
constexpr qsizetype kMaxIconLength = 4096;

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using AppInfoPtr = std::unique_ptr<GDesktopAppInfo, GObjectUnref>;

QString fromGChars(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

QString ownedString(char* text)
{
    const QString value = fromGChars(text);
    g_free(text);
    return value;
}

// The entry's name as plain text on one line.
QString plainName(const QString& raw)
{
    QString name;
    name.reserve(std::min(raw.size(), kMaxNameLength));
    for (const QChar c : raw) {
        if (name.size() >= kMaxNameLength) break;
        name.append(c.isPrint() ? c : QChar(u' '));
    }
    return name.simplified();
}

DesktopEntry entryOf(GDesktopAppInfo* info)
{
    DesktopEntry entry;
    entry.id = AppIdentity::withoutDesktopSuffix(fromGChars(g_app_info_get_id(G_APP_INFO(info))));
    entry.name = plainName(fromGChars(g_app_info_get_name(G_APP_INFO(info))));
    const QString icon = ownedString(g_desktop_app_info_get_string(info, "Icon")).trimmed();
    if (icon.size() <= kMaxIconLength && !icon.contains(QChar(u'\0'))) entry.icon = icon;
    return entry;
}

AppInfoPtr infoById(const QString& desktopId)
{
    const QString id = AppIdentity::withoutDesktopSuffix(desktopId);
    if (!AppIdentity::isPlainDesktopId(id)) return nullptr;
    return AppInfoPtr(g_desktop_app_info_new((id + QLatin1String(".desktop")).toUtf8().constData()));
}

// Every installed entry with its StartupWMClass, read once and again only after GIO reports a
// change in the applications folders (it watches them), so lookups read no files.
struct IndexedEntry {
    DesktopEntry entry;
    QString startupWMClass;
};

class EntryIndex {
public:
    static EntryIndex& instance()
    {
        static EntryIndex index;
        return index;
    }

    const QList<IndexedEntry>& entries()
    {
        if (stale_) rebuild();
        return entries_;
    }

private:
    EntryIndex()
        : monitor_(g_app_info_monitor_get())
    {
        g_signal_connect(
            monitor_, "changed",
            G_CALLBACK(+[](GAppInfoMonitor*, gpointer self) { static_cast<EntryIndex*>(self)->stale_ = true; }), this);
    }

    void rebuild()
    {
        entries_.clear();
        GList* all = g_app_info_get_all();
        for (GList* item = all; item; item = item->next) {
            if (!G_IS_DESKTOP_APP_INFO(item->data)) continue;
            auto* info = G_DESKTOP_APP_INFO(item->data);
            entries_.append({entryOf(info), fromGChars(g_desktop_app_info_get_startup_wm_class(info))});
        }
        g_list_free_full(all, g_object_unref);
        stale_ = false;
    }

    GAppInfoMonitor* monitor_;  // the process's one monitor, kept for its lifetime
    QList<IndexedEntry> entries_;
    bool stale_ = true;
};

template <typename Match>
std::optional<DesktopEntry> firstIndexed(Match match)
{
    for (const IndexedEntry& indexed : EntryIndex::instance().entries()) {
        if (match(indexed)) return indexed.entry;
    }
    return std::nullopt;
}

}  // namespace

DesktopEntries& DesktopEntries::installed()
{
    static GioDesktopEntries entries;
    return entries;
}

std::optional<DesktopEntry> GioDesktopEntries::byId(const QString& desktopId)
{
    const AppInfoPtr info = infoById(desktopId);
    if (!info) return std::nullopt;
    return entryOf(info.get());
}

std::optional<DesktopEntry> GioDesktopEntries::forWindowClass(const QString& wmClass, const QString& wmInstance)
{
    const QStringList names{wmClass.trimmed(), wmInstance.trimmed()};
    for (const QString& name : names) {
        if (name.isEmpty()) continue;
        std::optional<DesktopEntry> entry = firstIndexed([&](const IndexedEntry& indexed) {
            return indexed.startupWMClass.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (entry) return entry;
    }
    for (const QString& name : names) {
        for (const QString& id : {name, name.toLower()}) {
            if (std::optional<DesktopEntry> entry = byId(id)) return entry;
        }
    }
    return std::nullopt;
}

std::optional<DesktopEntry> GioDesktopEntries::byName(const QString& name)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty()) return std::nullopt;
    return firstIndexed(
        [&](const IndexedEntry& indexed) { return indexed.entry.name.compare(wanted, Qt::CaseInsensitive) == 0; });
}

bool GioDesktopEntries::launch(const QString& desktopId, const QStringList& uris)
{
    const AppInfoPtr info = infoById(desktopId);
    if (!info) return false;
    std::vector<QByteArray> texts;
    texts.reserve(uris.size());
    for (const QString& uri : uris) texts.push_back(uri.toUtf8());
    GList* list = nullptr;
    for (auto it = texts.rbegin(); it != texts.rend(); ++it) list = g_list_prepend(list, it->data());
    GError* error = nullptr;
    const bool started = g_app_info_launch_uris(G_APP_INFO(info.get()), list, nullptr, &error);
    g_list_free(list);
    if (error) g_error_free(error);
    return started;
}
