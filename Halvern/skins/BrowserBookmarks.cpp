#include "skins/BrowserBookmarks.h"

#include "platform/linux/DesktopEntries.h"
#include "platform/LocalFile.h"
#include "skins/BrowserKeys.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUrl>

#include <utility>
#include <vector>

namespace {

// The folder of each Chromium-family browser under the XDG config folder, and the profile its
// bookmarks are in when its `Local State` names none (Opera keeps its one profile in the folder
// itself). Browsers without a row (Firefox, and the builds no Linux app is known as) have no
// bookmarks.
struct ChromiumFolder {
    const char* bundleID;
    const char* folder;
    const char* defaultProfile;
};
const ChromiumFolder kChromiumFolders[] = {
    {"com.google.Chrome", "google-chrome", "Default"},
    {"org.chromium.Chromium", "chromium", "Default"},
    {"com.brave.Browser", "BraveSoftware/Brave-Browser", "Default"},
    {"com.microsoft.edgemac", "microsoft-edge", "Default"},
    {"com.vivaldi.Vivaldi", "vivaldi", "Default"},
    {"com.operasoftware.Opera", "opera", ""},
};

const ChromiumFolder* folderOf(const QString& bundleID)
{
    for (const ChromiumFolder& row : kChromiumFolders) {
        if (bundleID == QLatin1String(row.bundleID)) return &row;
    }
    return nullptr;
}

// The most of `Local State` read, and of the profiles it names.
constexpr qint64 kMostLocalStateBytes = 4 * 1024 * 1024;
constexpr int kMostProfiles = 16;

// A profile folder's name as `Local State` gives it: one plain path component.
bool isProfileName(const QString& name)
{
    return !name.isEmpty() && name.size() <= 64 && !name.contains(u'/') && !name.contains(u'\\') &&
           name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QChar(0));
}

// The profiles `Local State` names: the one used last, then the others, each a plain folder
// name, at most 16.
QStringList profilesOf(const QByteArray& localState)
{
    QStringList profiles;
    const QJsonObject profile = QJsonDocument::fromJson(localState).object().value(QLatin1String("profile")).toObject();
    const auto add = [&profiles](const QString& name) {
        if (isProfileName(name) && !profiles.contains(name) && profiles.size() < kMostProfiles) profiles.append(name);
    };
    add(profile.value(QLatin1String("last_used")).toString());
    const QJsonObject cache = profile.value(QLatin1String("info_cache")).toObject();
    for (auto it = cache.constBegin(); it != cache.constEnd(); ++it) add(it.key());
    return profiles;
}

// A regular file's bytes, never waiting on what else a path may name; empty for anything else.
QByteArray readBounded(const QString& path, qint64 most)
{
    return LocalFile::readRegular(path, most).value_or(QByteArray());
}

std::optional<QString> stringOf(const QJsonValue& value)
{
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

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

BrowserBookmarks::BrowserBookmarks(BrowserKeys* keys, Scheduler& scheduler, Desktop desktop, QObject* parent)
    : QObject(parent)
    , keys_(keys)
    , scheduler_(scheduler)
    , desktop_(std::move(desktop))
{
    if (!desktop_.openInBrowser) {
        desktop_.openInBrowser = [](const QString& bundleID, const QString& name, const QString& url) {
            const std::optional<DesktopEntry> entry = DesktopEntries::forApp(bundleID, name);
            return entry && DesktopEntries::launch(entry->id, {url});
        };
    }
    if (!desktop_.openWithDefault) {
        desktop_.openWithDefault = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };
    }
}

QString BrowserBookmarks::configHome() const
{
    if (!desktop_.configHome.isEmpty()) return desktop_.configHome;
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The base directory specification ignores a relative path.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

void BrowserBookmarks::setItems(QList<Bookmark> items)
{
    items_ = std::move(items);
    emit itemsChanged(items_);
}

void BrowserBookmarks::load(const QString& bundleID)
{
    if (loadedBundle_ == bundleID && !items_.isEmpty()) return;
    loadedBundle_ = bundleID;
    // Safari keeps no bookmark file on this desktop; its reading is the tree walk alone.
    const ChromiumFolder* row = folderOf(bundleID);
    const QString home = configHome();
    if (!row || home.isEmpty()) {
        setItems({});
        return;
    }
    // Every profile the browser names, the one used last first; each one's bar in turn, an
    // address only once, until the bar is full.
    const QString folder = home + u'/' + QLatin1String(row->folder);
    QStringList profiles = profilesOf(readBounded(folder + QStringLiteral("/Local State"), kMostLocalStateBytes));
    if (profiles.isEmpty()) profiles.append(QLatin1String(row->defaultProfile));
    QList<Bookmark> items;
    QStringList seen;
    for (const QString& profile : std::as_const(profiles)) {
        const QString path = folder + (profile.isEmpty() ? QString() : u'/' + profile) + QStringLiteral("/Bookmarks");
        for (const Bookmark& item : readChromium(readBounded(path, kMostFileBytes))) {
            if (items.size() >= kMostEntries) break;
            if (seen.contains(item.url)) continue;
            seen.append(item.url);
            items.append(item);
        }
    }
    setItems(items);
}

bool BrowserBookmarks::contains(const std::optional<QString>& url) const
{
    if (!url) return false;
    const QUrl wanted(*url);
    if (!wanted.isValid() || url->isEmpty()) return false;
    const QString absolute = wanted.toString();
    return std::any_of(items_.cbegin(), items_.cend(), [&](const Bookmark& entry) {
        const QUrl stored(entry.url);
        return stored.isValid() && stored.toString() == absolute;
    });
}

void BrowserBookmarks::addCurrent(qint32 processID)
{
    const auto reloadLater = [this](bool) {
        reload_ = scheduler_.after(kReloadDelay, [this] {
            if (!loadedBundle_) return;
            const QString bundleID = *loadedBundle_;
            loadedBundle_.reset();
            load(bundleID);
        });
    };
    if (!keys_) {
        reloadLater(false);
        return;
    }
    keys_->pressSequence(processID, {{BrowserKeys::addBookmark(), 0}, {BrowserKeys::confirm(), kConfirmDelay}},
                         reloadLater);
}

void BrowserBookmarks::open(const Bookmark& bookmark, const std::optional<QString>& bundleID,
                            const QString& browserName)
{
    if (!isWebAddress(bookmark.url)) return;
    // The URL is one argument of the browser's own launch line; no shell ever sees it.
    if (bundleID && desktop_.openInBrowser(*bundleID, browserName, bookmark.url)) return;
    desktop_.openWithDefault(bookmark.url);
}

bool BrowserBookmarks::isWebAddress(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty()) return false;
    const QString scheme = parsed.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

std::optional<QString> BrowserBookmarks::chromiumFile(const QString& bundleID, const QString& configHome)
{
    const ChromiumFolder* row = folderOf(bundleID);
    if (configHome.isEmpty() || !row) return std::nullopt;
    const QString profile = QLatin1String(row->defaultProfile);
    return configHome + u'/' + QLatin1String(row->folder) + (profile.isEmpty() ? QString() : u'/' + profile) +
           QStringLiteral("/Bookmarks");
}

QList<Bookmark> BrowserBookmarks::readChromium(const QByteArray& json)
{
    QList<Bookmark> out;
    if (json.size() > kMostFileBytes) return out;
    // The parser itself refuses nesting deeper than it can handle.
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject()) return out;
    const QJsonValue children = document.object()
                                    .value(QLatin1String("roots"))
                                    .toObject()
                                    .value(QLatin1String("bookmark_bar"))
                                    .toObject()
                                    .value(QLatin1String("children"));
    if (!children.isArray()) return out;

    // Depth-first in document order, with a stack of its own, so deep folders cost no recursion.
    struct Level {
        QJsonArray nodes;
        qsizetype next = 0;
    };
    std::vector<Level> stack{{children.toArray(), 0}};
    while (!stack.empty() && out.size() < kMostEntries) {
        Level& level = stack.back();
        if (level.next >= level.nodes.size()) {
            stack.pop_back();
            continue;
        }
        const QJsonValue value = level.nodes.at(level.next++);
        if (!value.isObject()) continue;
        const QJsonObject node = value.toObject();
        const std::optional<QString> url = stringOf(node.value(QLatin1String("url")));
        if (stringOf(node.value(QLatin1String("type"))) == QLatin1String("url") && url && isWebAddress(*url)) {
            out.append({stringOf(node.value(QLatin1String("id"))).value_or(*url),
                        stringOf(node.value(QLatin1String("name"))).value_or(*url), *url});
            continue;
        }
        const QJsonValue inner = node.value(QLatin1String("children"));
        if (inner.isArray() && static_cast<int>(stack.size()) < kMostFolderDepth) {
            stack.push_back({inner.toArray(), 0});
        }
    }
    return out;
}

QList<Bookmark> BrowserBookmarks::readSafari(const QVariant& tree)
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
        if (!url || uri.typeId() != QMetaType::QVariantMap || !isWebAddress(*url)) continue;
        const QString title = stringOf(uri.toMap().value(QStringLiteral("title"))).value_or(*url);
        out.append({*url, title, *url});
        if (out.size() == kMostEntries) break;
    }
    return out;
}
