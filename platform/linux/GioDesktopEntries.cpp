#include "platform/linux/GioDesktopEntries.h"

#include "platform/AppIdentity.h"

#include "platform/GioLibrary.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <memory>
#include <vector>

namespace {

// A name is shown on one line in the island: longer ones are someone else's data, not a name.
constexpr qsizetype kMaxNameLength = 256;
// Longer Icon= values are no theme name and no path the island will open.
constexpr qsizetype kMaxIconLength = 4096;

// Made only once GIO is loaded.
struct GObjectUnref {
    void operator()(gpointer object) const { GioLibrary::get()->object_unref(object); }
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

// A desktop entry is an app info: the same object, seen through the interface it implements.
GAppInfo* appInfo(GDesktopAppInfo* info) { return reinterpret_cast<GAppInfo*>(info); }

DesktopEntry entryOf(const GioLibrary& gio, GDesktopAppInfo* info)
{
    DesktopEntry entry;
    entry.id = AppIdentity::withoutDesktopSuffix(fromGChars(gio.app_info_get_id(appInfo(info))));
    entry.name = plainName(fromGChars(gio.app_info_get_name(appInfo(info))));
    const QString icon = ownedString(gio.desktop_app_info_get_string(info, "Icon")).trimmed();
    if (icon.size() <= kMaxIconLength && !icon.contains(QChar(u'\0'))) entry.icon = icon;
    return entry;
}

AppInfoPtr infoById(const QString& desktopId)
{
    const QString id = AppIdentity::withoutDesktopSuffix(desktopId);
    const GioLibrary* gio = GioLibrary::get();
    if (!gio || !AppIdentity::isPlainDesktopId(id)) return nullptr;
    return AppInfoPtr(gio->desktop_app_info_new((id + QLatin1String(".desktop")).toUtf8().constData()));
}

}  // namespace

// Every installed entry with its StartupWMClass, as GIO lists them: hidden entries are left out
// and, of entries with the same id, the first folder's is kept, as GIO finds an entry by its id.
struct GioDesktopEntries::Index {
    struct Indexed {
        DesktopEntry entry;
        QString startupWMClass;
    };
    QList<Indexed> entries;
    QHash<QString, qsizetype> byId;

    static Index read()
    {
        Index index;
        const GioLibrary* gio = GioLibrary::get();
        if (!gio) return index;
        GList* all = gio->app_info_get_all();
        for (GList* item = all; item; item = item->next) {
            if (!gio->isA(item->data, gio->desktop_app_info_get_type())) continue;
            auto* info = static_cast<GDesktopAppInfo*>(item->data);
            DesktopEntry entry = entryOf(*gio, info);
            if (index.byId.contains(entry.id)) continue;
            index.byId.insert(entry.id, index.entries.size());
            index.entries.append({std::move(entry), fromGChars(gio->desktop_app_info_get_startup_wm_class(info))});
        }
        g_list_free_full(all, gio->object_unref);
        return index;
    }

    template <typename Match>
    std::optional<DesktopEntry> first(Match match) const
    {
        for (const Indexed& indexed : entries) {
            if (match(indexed)) return indexed.entry;
        }
        return std::nullopt;
    }
};

DesktopEntries& DesktopEntries::installed()
{
    static GioDesktopEntries entries;
    return entries;
}

GioDesktopEntries::GioDesktopEntries()
    : index_(std::make_shared<const Index>())
{
    reader_.setMaxThreadCount(1);
}

GioDesktopEntries::~GioDesktopEntries()
{
    if (!monitor_) return;
    const GioLibrary* gio = GioLibrary::get();
    gio->signal_handler_disconnect(monitor_, monitorHandler_);
    gio->object_unref(monitor_);
}

const GioDesktopEntries::Index& GioDesktopEntries::index()
{
    // Read and followed from the first lookup on: GIO's monitor of the applications folders
    // holds an inotify instance of its own, which a process that never asks needs not pay for.
    // The monitor reports in the main context of the thread that asks for it: this one's, which
    // its event loop runs.
    // Without GIO no app is known.
    const GioLibrary* gio = GioLibrary::get();
    if (!monitor_ && gio) {
        monitor_ = gio->app_info_monitor_get();
        monitorHandler_ = gio->connect(
            monitor_, "changed",
            G_CALLBACK(+[](GAppInfoMonitor*, gpointer self) { static_cast<GioDesktopEntries*>(self)->read(); }), this);
        read();
    }
    return *index_;
}

void GioDesktopEntries::read()
{
    // A change reported while a list is read is read once more after it: GIO may have listed
    // the folders before the change.
    if (reading_) {
        readAgain_ = true;
        return;
    }
    reading_ = true;
    reader_.start([this] {
        auto index = std::make_shared<const Index>(Index::read());
        QMetaObject::invokeMethod(
            this, [this, index] { take(index); }, Qt::QueuedConnection);
    });
}

void GioDesktopEntries::take(std::shared_ptr<const Index> index)
{
    index_ = std::move(index);
    reading_ = false;
    if (readAgain_) {
        readAgain_ = false;
        read();
    }
    emit changed();
}

std::optional<DesktopEntry> GioDesktopEntries::byId(const QString& desktopId)
{
    const QString id = AppIdentity::withoutDesktopSuffix(desktopId);
    if (!AppIdentity::isPlainDesktopId(id)) return std::nullopt;
    const Index& index = this->index();
    const auto found = index.byId.constFind(id);
    if (found == index.byId.constEnd()) return std::nullopt;
    return index.entries.at(*found).entry;
}

std::optional<DesktopEntry> GioDesktopEntries::forWindowClass(const QString& wmClass, const QString& wmInstance)
{
    const QStringList names{wmClass.trimmed(), wmInstance.trimmed()};
    for (const QString& name : names) {
        if (name.isEmpty()) continue;
        std::optional<DesktopEntry> entry = index().first([&](const Index::Indexed& indexed) {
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
    return index().first(
        [&](const Index::Indexed& indexed) { return indexed.entry.name.compare(wanted, Qt::CaseInsensitive) == 0; });
}

bool GioDesktopEntries::launch(const QString& desktopId, const QStringList& uris)
{
    // The entry's file is read here, on a click: starting the app is the action itself.
    const AppInfoPtr info = infoById(desktopId);
    if (!info) return false;
    std::vector<QByteArray> texts;
    texts.reserve(uris.size());
    for (const QString& uri : uris) texts.push_back(uri.toUtf8());
    GList* list = nullptr;
    for (auto it = texts.rbegin(); it != texts.rend(); ++it) list = g_list_prepend(list, it->data());
    GError* error = nullptr;
    const bool started = GioLibrary::get()->app_info_launch_uris(appInfo(info.get()), list, nullptr, &error);
    g_list_free(list);
    if (error) g_error_free(error);
    return started;
}
