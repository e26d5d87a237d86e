#include "skins/BrowserBookmarks.h"

#include "platform/AccessibleApps.h"
#include "platform/DesktopEntries.h"
#include "platform/LoadedLibrary.h"
#include "platform/LocalFile.h"
#include "skins/BrowserKeys.h"

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QProcess>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <istream>
#include <memory>
#include <streambuf>
#include <utility>
#include <vector>

Q_LOGGING_CATEGORY(lcBookmarks, "com.ardwent.halvern.bookmarks")

namespace {

// The folder of each Chromium-family browser under the XDG config folder, and the profile its
// bookmarks are in when its `Local State` names none (Opera keeps its one profile in the folder
// itself). Firefox keeps its bookmarks in a database of its own; the builds no Linux app is
// known as have no bookmarks.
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

// Copies the regular file at `source`, of 1 to `most` bytes, to `target` a block at a time, so
// that a places database of any size costs one block of memory. False for anything else (as
// LocalFile::readRegular refuses it: never blocking on what the path names, nor taking a file
// that grew while copied) and once the reading ran out of `limits`.
bool copyRegular(const QString& source, const QString& target, qint64 most, BrowserBookmarks::ReadLimits& limits)
{
    constexpr qsizetype kBlock = 256 * 1024;
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (in < 0) return false;
    struct stat info {};
    bool ok = ::fstat(in, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 && info.st_size <= most;
    QFile out(target);
    ok = ok && out.open(QIODevice::WriteOnly);
    QByteArray block(ok ? kBlock : 0, Qt::Uninitialized);
    qint64 left = info.st_size;
    while (ok && left > 0) {
        const ssize_t got = ::read(in, block.data(), size_t(std::min<qint64>(left, kBlock)));
        if (got <= 0) break;
        left -= got;
        ok = out.write(block.constData(), got) == got && !limits.spent();
    }
    // Short of its size, or grown past it while copied: refused rather than cut.
    char extra = 0;
    ok = ok && left == 0 && ::read(in, &extra, 1) == 0;
    ::close(in);
    return ok;
}

constexpr char kFirefoxBundle[] = "org.mozilla.firefox";
// The private copies of a places database, in the temporary folder.
constexpr char kPlacesCopyPrefix[] = "lumeva-places-";
constexpr int kMostFirefoxProfiles = 16;
constexpr qsizetype kMostProfilePathLength = 1024;

// The sections of an INI text, in order, each with its keys; lines beyond the bounds are left out.
using IniSection = std::pair<QString, QHash<QString, QString>>;
QList<IniSection> iniSections(const QByteArray& text)
{
    QList<IniSection> sections;
    if (text.size() > BrowserBookmarks::kMostProfileListBytes) return sections;
    for (const QByteArray& raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            if (sections.size() >= 256) break;
            sections.append({line.mid(1, line.size() - 2), {}});
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0 || sections.isEmpty() || sections.back().second.size() >= 32) continue;
        sections.back().second.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return sections;
}

// A profile path as written: absolute, or relative without a step out of the Firefox folder.
bool isProfilePath(const QString& path)
{
    if (path.isEmpty() || path.size() > kMostProfilePathLength || path.contains(QChar(0))) return false;
    if (LocalFile::isAbsolutePath(path)) return true;
    const QStringList steps = path.split(u'/');
    return std::none_of(steps.cbegin(), steps.cend(), [](const QString& step) { return step == QLatin1String(".."); });
}

// SQLite, loaded with the first places database read rather than with the app: only Firefox's
// bookmarks need it, read off the GUI thread when the island opens on Firefox. Loaded once, by the
// first reading, and kept.
class SqliteLibrary {
public:
    static const SqliteLibrary& instance()
    {
        static const SqliteLibrary library;
        return library;
    }

    bool isLoaded() const { return loaded_; }

    decltype(&sqlite3_open_v2) open = nullptr;
    decltype(&sqlite3_close) close = nullptr;
    decltype(&sqlite3_busy_timeout) busyTimeout = nullptr;
    decltype(&sqlite3_progress_handler) progressHandler = nullptr;
    decltype(&sqlite3_prepare_v2) prepare = nullptr;
    decltype(&sqlite3_finalize) finalize = nullptr;
    decltype(&sqlite3_reset) reset = nullptr;
    decltype(&sqlite3_bind_int64) bindInt64 = nullptr;
    decltype(&sqlite3_step) step = nullptr;
    decltype(&sqlite3_column_int) columnInt = nullptr;
    decltype(&sqlite3_column_int64) columnInt64 = nullptr;
    decltype(&sqlite3_column_text) columnText = nullptr;
    decltype(&sqlite3_column_bytes) columnBytes = nullptr;

private:
    SqliteLibrary()
    {
        LoadedLibrary sqlite(QStringLiteral("sqlite3"), 0, lcBookmarks(), "SQLite");
        loaded_ = sqlite.take(open, "sqlite3_open_v2") && sqlite.take(close, "sqlite3_close") &&
                  sqlite.take(busyTimeout, "sqlite3_busy_timeout") &&
                  sqlite.take(progressHandler, "sqlite3_progress_handler") &&
                  sqlite.take(prepare, "sqlite3_prepare_v2") && sqlite.take(finalize, "sqlite3_finalize") &&
                  sqlite.take(reset, "sqlite3_reset") && sqlite.take(bindInt64, "sqlite3_bind_int64") &&
                  sqlite.take(step, "sqlite3_step") && sqlite.take(columnInt, "sqlite3_column_int") &&
                  sqlite.take(columnInt64, "sqlite3_column_int64") && sqlite.take(columnText, "sqlite3_column_text") &&
                  sqlite.take(columnBytes, "sqlite3_column_bytes");
    }

    bool loaded_ = false;
};

using Database = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;
using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

QString columnText(const SqliteLibrary& sqlite, sqlite3_stmt* statement, int column, qsizetype most)
{
    const auto* text = reinterpret_cast<const char*>(sqlite.columnText(statement, column));
    const int bytes = sqlite.columnBytes(statement, column);
    if (!text || bytes <= 0) return {};
    // Four bytes at most a character: no more is taken in than the longest text kept needs.
    return QString::fromUtf8(text, std::min<qsizetype>(bytes, most * 4 + 4));
}

// The bookmarks bar of a Chromium bookmark file, taken as the parser meets it: the entries of
// `roots.bookmark_bar.children`, depth-first, each kept once its object ends. The parse stops as
// soon as the bar is full or over; nothing else of the file is kept, so that a file of any size
// costs its longest string and the folders open around the entry being read.
class ChromiumBar {
public:
    using json = nlohmann::json;

    QList<Bookmark> entries() const { return failed_ ? QList<Bookmark>{} : entries_; }

    bool null() { return value(); }
    bool boolean(bool) { return value(); }
    bool number_integer(json::number_integer_t) { return value(); }
    bool number_unsigned(json::number_unsigned_t) { return value(); }
    bool number_float(json::number_float_t, const std::string&) { return value(); }
    bool binary(json::binary_t&) { return value(); }
    bool string(std::string& text)
    {
        if (!frames_.empty() && frames_.back().role == Role::node) {
            Frame& node = frames_.back();
            const qsizetype most =
                key_ == "name" ? BrowserBookmarks::kMostTitleLength : BrowserBookmarks::kMostAddressLength + 1;
            std::optional<QString>* field = key_ == "type"   ? &node.type
                                            : key_ == "url"  ? &node.url
                                            : key_ == "name" ? &node.name
                                            : key_ == "id"   ? &node.id
                                                             : nullptr;
            // Four bytes at most a character: no more is taken in than the longest text kept needs.
            if (field)
                *field =
                    QString::fromUtf8(text.data(), std::min<qsizetype>(qsizetype(text.size()), most * 4)).left(most);
        }
        return value();
    }
    bool key(std::string& name)
    {
        key_ = std::move(name);
        return true;
    }
    bool start_object(std::size_t) { return open(Kind::object); }
    bool start_array(std::size_t) { return open(Kind::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&)
    {
        failed_ = true;
        return false;
    }

private:
    enum class Kind { object, array };
    // What an open object or array is to the bar: the document, its roots, the bar, a folder's
    // children, an entry among them, or nothing (its content is passed over).
    enum class Role { document, roots, bar, children, node, other };
    struct Frame {
        Kind kind;
        Role role;
        int depth = 0;  // of a folder's children and its entries: 1 for the bar's own
        std::optional<QString> type, url, name, id;
    };

    bool open(Kind kind)
    {
        const Frame* parent = frames_.empty() ? nullptr : &frames_.back();
        const bool object = kind == Kind::object;
        Role role = Role::other;
        int depth = 0;
        if (!parent) {
            role = object ? Role::document : Role::other;
        } else if (parent->role == Role::document && object && key_ == "roots") {
            role = Role::roots;
        } else if (parent->role == Role::roots && object && key_ == "bookmark_bar") {
            role = Role::bar;
        } else if (parent->role == Role::bar && !object && key_ == "children") {
            role = Role::children;
            depth = 1;
        } else if (parent->role == Role::children && object) {
            role = Role::node;
            depth = parent->depth;
        } else if (parent->role == Role::node && !object && key_ == "children" &&
                   parent->depth < BrowserBookmarks::kMostFolderDepth) {
            role = Role::children;
            depth = parent->depth + 1;
        }
        frames_.push_back({kind, role, depth, {}, {}, {}, {}});
        key_.clear();
        return true;
    }

    bool close()
    {
        const Frame frame = std::move(frames_.back());
        frames_.pop_back();
        key_.clear();
        if (frame.role == Role::node && frame.type == QLatin1String("url") && frame.url &&
            frame.url->size() <= BrowserBookmarks::kMostAddressLength && BrowserBookmarks::isWebAddress(*frame.url)) {
            entries_.append({frame.id.value_or(*frame.url), frame.name.value_or(*frame.url), *frame.url});
            if (entries_.size() >= BrowserBookmarks::kMostEntries) return false;
        }
        // The bar's own entries have ended, or the bar, its roots or the document without them:
        // nothing after them is wanted.
        const bool over = (frame.role == Role::children && frame.depth == 1) || frame.role == Role::bar ||
                          frame.role == Role::roots || frame.role == Role::document;
        return !over;
    }

    bool value()
    {
        key_.clear();
        return true;
    }

    std::vector<Frame> frames_;
    std::string key_;
    QList<Bookmark> entries_;
    bool failed_ = false;
};

// The bytes of a regular file of 1 to `most` bytes as a stream, a block at a time, never waiting
// on what else a path may name; a stream that ends at once for anything else, and once the
// reading has run out of `limits` (each block counted against them).
class FileBlocks final : public std::streambuf {
public:
    FileBlocks(const QString& path, qint64 most, BrowserBookmarks::ReadLimits& limits)
        : limits_(limits)
    {
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        struct stat info {};
        if (fd_ >= 0 &&
            (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 || info.st_size > most)) {
            ::close(fd_);
            fd_ = -1;
        }
        left_ = fd_ >= 0 ? info.st_size : 0;
    }
    ~FileBlocks() override
    {
        if (fd_ >= 0) ::close(fd_);
    }
    FileBlocks(const FileBlocks&) = delete;
    FileBlocks& operator=(const FileBlocks&) = delete;

    bool isOpen() const { return fd_ >= 0; }

protected:
    int_type underflow() override
    {
        if (fd_ < 0 || left_ <= 0 || limits_.spent()) return traits_type::eof();
        const ssize_t got = ::read(fd_, block_.data(), size_t(std::min<qint64>(left_, kBlock)));
        if (got <= 0) return traits_type::eof();
        left_ -= got;
        limits_.bytes -= got;
        setg(block_.data(), block_.data(), block_.data() + got);
        return traits_type::to_int_type(*gptr());
    }

private:
    static constexpr qsizetype kBlock = 64 * 1024;
    BrowserBookmarks::ReadLimits& limits_;
    int fd_ = -1;
    qint64 left_ = 0;  // the file's size as it was opened: what grows after is not read
    std::array<char, kBlock> block_{};
};

}  // namespace

BrowserBookmarks::BrowserBookmarks(BrowserKeys* keys, Scheduler& scheduler, Desktop desktop, QObject* parent)
    : QObject(parent)
    , keys_(keys)
    , scheduler_(scheduler)
    , desktop_(std::move(desktop))
    , closing_(std::make_shared<std::atomic<bool>>(false))
{
    if (!desktop_.openInBrowser) {
        desktop_.openInBrowser = [](const QString& bundleID, const QString& name, const QString& url) {
            const std::optional<DesktopEntry> entry = DesktopEntries::installed().forApp(bundleID, name);
            return entry && DesktopEntries::installed().launch(entry->id, {url});
        };
    }
    if (!desktop_.openWithDefault) {
        desktop_.openWithDefault = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };
    }
    reader_.setMaxThreadCount(1);
    reader_.start([] { removeLeftCopies(); });
}

BrowserBookmarks::~BrowserBookmarks()
{
    // A reading in progress ends at its next step; its answer goes to nobody.
    *closing_ = true;
    reader_.waitForDone();
}

bool BrowserBookmarks::ReadLimits::spent()
{
    if (!interrupted && (deadline.hasExpired() || bytes < 0 || sqliteThousands < 0 || (stop && stop->load())))
        interrupted = true;
    return interrupted;
}

QString BrowserBookmarks::configHome() const
{
    if (!desktop_.configHome.isEmpty()) return desktop_.configHome;
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The base directory specification ignores a relative path.
    if (LocalFile::isAbsolutePath(xdg)) return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

QString BrowserBookmarks::homeFolder() const { return desktop_.home.isEmpty() ? QDir::homePath() : desktop_.home; }

QList<Bookmark> BrowserBookmarks::loadFirefox(const QString& configHome, const QString& home, ReadLimits& limits)
{
    // Firefox keeps its profiles in ~/.mozilla/firefox where that folder exists, else (newer
    // releases) under the XDG config folder.
    QDir folder(home + QStringLiteral("/.mozilla/firefox"));
    if (!folder.exists(QStringLiteral("profiles.ini"))) folder.setPath(configHome + QStringLiteral("/mozilla/firefox"));
    const QStringList profiles =
        firefoxProfiles(readBounded(folder.filePath(QStringLiteral("profiles.ini")), kMostProfileListBytes),
                        readBounded(folder.filePath(QStringLiteral("installs.ini")), kMostProfileListBytes));
    // The first profile with a places database is the one read.
    for (const QString& profile : profiles) {
        const QString path =
            QDir::cleanPath(LocalFile::isAbsolutePath(profile) ? profile : folder.path() + u'/' + profile);
        if (!QFileInfo(path + QStringLiteral("/places.sqlite")).isFile()) continue;
        return readFirefoxToolbar(path, limits);
    }
    return {};
}

void BrowserBookmarks::setItems(QList<Bookmark> items)
{
    items_ = std::move(items);
    emit itemsChanged(items_);
}

void BrowserBookmarks::load(const QString& bundleID)
{
    if (loadedBundle_ == bundleID && !items_.isEmpty()) return;
    if (loadedBundle_ != bundleID && !items_.isEmpty()) setItems({});
    loadedBundle_ = bundleID;
    readAgain();
}

void BrowserBookmarks::readAgain()
{
    if (!loadedBundle_) return;
    loading_ = true;
    const quint64 reading = ++readings_;
    reader_.start(
        [this, reading, bundleID = *loadedBundle_, configHome = configHome(), home = homeFolder(), closing = closing_] {
            ReadLimits limits;
            limits.stop = closing.get();
            const std::optional<QList<Bookmark>> items = readBar(bundleID, configHome, home, limits);
            if (*closing) return;
            QMetaObject::invokeMethod(
                this, [this, reading, items] { finished(reading, items); }, Qt::QueuedConnection);
        });
}

void BrowserBookmarks::finished(quint64 reading, const std::optional<QList<Bookmark>>& items)
{
    if (reading != readings_) return;
    loading_ = false;
    if (items) setItems(*items);
}

std::optional<QList<Bookmark>> BrowserBookmarks::readBar(const QString& bundleID, const QString& configHome,
                                                         const QString& home, ReadLimits& limits)
{
    if (bundleID == QLatin1String(kFirefoxBundle)) {
        QList<Bookmark> items = loadFirefox(configHome, home, limits);
        return limits.spent() ? std::nullopt : std::optional(items);
    }
    const ChromiumFolder* row = folderOf(bundleID);
    if (!row || configHome.isEmpty()) return QList<Bookmark>{};
    // Every profile the browser names, the one used last first; each one's bar in turn, an
    // address only once, until the bar is full.
    const QString folder = configHome + u'/' + QLatin1String(row->folder);
    QStringList profiles = profilesOf(readBounded(folder + QStringLiteral("/Local State"), kMostLocalStateBytes));
    if (profiles.isEmpty()) profiles.append(QLatin1String(row->defaultProfile));
    QList<Bookmark> items;
    QStringList seen;
    for (const QString& profile : std::as_const(profiles)) {
        if (items.size() >= kMostEntries) break;
        const QString path = folder + (profile.isEmpty() ? QString() : u'/' + profile) + QStringLiteral("/Bookmarks");
        const std::optional<QList<Bookmark>> bar = readChromiumFile(path, limits);
        if (!bar) return std::nullopt;
        for (const Bookmark& item : *bar) {
            if (items.size() >= kMostEntries) break;
            if (seen.contains(item.url)) continue;
            seen.append(item.url);
            items.append(item);
        }
    }
    return items;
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
    const auto reloadLater = [this](bool) { reload_ = scheduler_.after(kReloadDelay, [this] { readAgain(); }); };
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
    if (json.size() > kMostFileBytes) return {};
    ChromiumBar bar;
    nlohmann::json::sax_parse(json.constData(), json.constData() + json.size(), &bar);
    return bar.entries();
}

std::optional<QList<Bookmark>> BrowserBookmarks::readChromiumFile(const QString& path, ReadLimits& limits)
{
    FileBlocks file(path, kMostFileBytes, limits);
    if (!file.isOpen()) return QList<Bookmark>{};
    std::istream stream(&file);
    ChromiumBar bar;
    nlohmann::json::sax_parse(stream, &bar);
    if (limits.spent()) return std::nullopt;
    return bar.entries();
}

QStringList BrowserBookmarks::firefoxProfiles(const QByteArray& profilesIni, const QByteArray& installsIni)
{
    QStringList profiles;
    const auto add = [&profiles](const QString& path) {
        if (isProfilePath(path) && !profiles.contains(path) && profiles.size() < kMostFirefoxProfiles)
            profiles.append(path);
    };
    // Each installation's default (installs.ini, and its copy in profiles.ini's Install sections).
    for (const auto& [name, keys] : iniSections(installsIni)) add(keys.value(QStringLiteral("Default")));
    const QList<IniSection> sections = iniSections(profilesIni);
    for (const auto& [name, keys] : sections) {
        if (name.startsWith(QLatin1String("Install"))) add(keys.value(QStringLiteral("Default")));
    }
    QStringList marked, others;
    for (const auto& [name, keys] : sections) {
        if (!name.startsWith(QLatin1String("Profile"))) continue;
        (keys.value(QStringLiteral("Default")) == QLatin1String("1") ? marked : others)
            .append(keys.value(QStringLiteral("Path")));
    }
    for (const QString& path : std::as_const(marked)) add(path);
    for (const QString& path : std::as_const(others)) add(path);
    return profiles;
}

QList<Bookmark> BrowserBookmarks::readFirefoxPlaces(const QString& path)
{
    ReadLimits limits;
    return readFirefoxPlaces(path, limits);
}

QList<Bookmark> BrowserBookmarks::readFirefoxPlaces(const QString& path, ReadLimits& limits)
{
    QList<Bookmark> out;
    const SqliteLibrary& sqlite = SqliteLibrary::instance();
    if (!sqlite.isLoaded()) return out;
    sqlite3* raw = nullptr;
    const int opened = sqlite.open(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const Database database(raw, sqlite.close);
    if (opened != SQLITE_OK) return out;
    sqlite.busyTimeout(database.get(), 200);
    // A crafted database (a view that never ends, a table of millions of rows) is interrupted
    // once the reading has run its time or its instructions.
    sqlite.progressHandler(
        database.get(), 1000,
        [](void* data) {
            auto* reading = static_cast<ReadLimits*>(data);
            --reading->sqliteThousands;
            return reading->spent() ? 1 : 0;
        },
        &limits);
    // The toolbar folder's entries in their order; folders are entered, separators skipped.
    const char* const query =
        "SELECT b.id, b.type, b.title, b.guid, p.url FROM moz_bookmarks b "
        "LEFT JOIN moz_places p ON p.id = b.fk WHERE b.parent = ?1 "
        "ORDER BY b.position LIMIT 1000";
    sqlite3_stmt* rawStatement = nullptr;
    if (sqlite.prepare(database.get(), query, -1, &rawStatement, nullptr) != SQLITE_OK) return out;
    const Statement children(rawStatement, sqlite.finalize);
    sqlite3_stmt* rawRoot = nullptr;
    if (sqlite.prepare(database.get(), "SELECT id FROM moz_bookmarks WHERE guid = 'toolbar_____' AND type = 2", -1,
                       &rawRoot, nullptr) != SQLITE_OK)
        return out;
    const Statement root(rawRoot, sqlite.finalize);
    if (sqlite.step(root.get()) != SQLITE_ROW) return out;

    struct Entry {
        qint64 id;
        int type;
        QString title, guid, url;
    };
    const auto entriesOf = [&sqlite, &children](qint64 folder) {
        std::vector<Entry> entries;
        sqlite.reset(children.get());
        sqlite.bindInt64(children.get(), 1, folder);
        while (sqlite.step(children.get()) == SQLITE_ROW) {
            entries.push_back({sqlite.columnInt64(children.get(), 0), sqlite.columnInt(children.get(), 1),
                               columnText(sqlite, children.get(), 2, kMostTitleLength),
                               columnText(sqlite, children.get(), 3, 64),
                               columnText(sqlite, children.get(), 4, kMostAddressLength)});
        }
        return entries;
    };
    // Depth-first in the toolbar's order, with a stack of its own; a folder met again (a
    // database whose parents loop) is not entered twice.
    struct Level {
        std::vector<Entry> entries;
        size_t next = 0;
    };
    std::vector<Level> stack{{entriesOf(sqlite.columnInt64(root.get(), 0)), 0}};
    QList<qint64> entered;
    while (!stack.empty() && out.size() < kMostEntries && !limits.spent()) {
        Level& level = stack.back();
        if (level.next >= level.entries.size()) {
            stack.pop_back();
            continue;
        }
        const Entry entry = level.entries[level.next++];
        if (entry.type == 1 && entry.url.size() <= kMostAddressLength && isWebAddress(entry.url)) {
            const QString title = AccessibleApps::cleanText(entry.title, kMostTitleLength);
            out.append({entry.guid.isEmpty() ? entry.url : entry.guid, title.isEmpty() ? entry.url : title, entry.url});
            continue;
        }
        if (entry.type == 2 && !entered.contains(entry.id) && int(stack.size()) < kMostFolderDepth) {
            entered.append(entry.id);
            stack.push_back({entriesOf(entry.id), 0});
        }
    }
    return out;
}

QList<Bookmark> BrowserBookmarks::readFirefoxToolbar(const QString& profileFolder, ReadLimits& limits)
{
    QTemporaryDir copy(QDir::tempPath() + u'/' + QLatin1String(kPlacesCopyPrefix) + QStringLiteral("XXXXXX"));
    if (!copy.isValid()) return {};
    // The live database is held by Firefox: a copy of it and of the changes not yet folded in
    // (its write-ahead log) is read, and goes with the temporary folder.
    for (const char* name : {"places.sqlite", "places.sqlite-wal"}) {
        const QString source = profileFolder + u'/' + QLatin1String(name);
        if (!QFileInfo::exists(source)) continue;
        const QString target = copy.filePath(QLatin1String(name));
        if (!copyRegular(source, target, kMostPlacesBytes, limits)) {
            if (limits.spent() || QLatin1String(name) == QLatin1String("places.sqlite")) return {};
            QFile::remove(target);
            continue;
        }
    }
    return readFirefoxPlaces(copy.filePath(QStringLiteral("places.sqlite")), limits);
}

void BrowserBookmarks::removeLeftCopies()
{
    const QDateTime stale = QDateTime::currentDateTimeUtc().addSecs(-60);
    // The copies are told by their names' start, not by a name filter: a filter is a regular
    // expression, which would compile the expression engine's machine code into the app.
    QDirIterator entries(QDir::tempPath(), QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    while (entries.hasNext()) {
        const QFileInfo entry = entries.nextFileInfo();
        if (!entry.fileName().startsWith(QLatin1String(kPlacesCopyPrefix))) continue;
        if (entry.isSymLink() || entry.ownerId() != ::getuid() || entry.lastModified().toUTC() > stale) continue;
        QDir(entry.filePath()).removeRecursively();
    }
}
