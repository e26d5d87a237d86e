#include "agents/AgentPermissionService.h"

#include "foundation/Publish.h"
#include "platform/LocalFile.h"
#include "platform/UserFile.h"
#include "platform/FileWatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

Q_LOGGING_CATEGORY(lcPermissions, "com.ardwent.halvern.permissions")

namespace {

constexpr qint64 maxSettingsSize = 8 * 1024 * 1024;
const QLatin1String requestSuffix(".request.json");
const QLatin1String decisionSuffix(".decision.json");

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The name a leftover of the request folder was made from: a decision's own, the hook's
// half-written request without its ".tmp", or a decision's unfinished save without its marker;
// empty for any other file.
QString leftoverBase(const QString& name)
{
    if (name.endsWith(decisionSuffix)) return name;
    if (name.endsWith(QLatin1String(".tmp"))) return name.chopped(4);
    const qsizetype marker = name.indexOf(QLatin1String(UserFile::temporaryMarker));
    return marker > 0 ? name.left(marker) : QString();
}

// Claude Code's settings as read for an edit: the object, or why the file must be left alone.
struct SettingsFile {
    QJsonObject object;
    std::optional<QString> error;
};

SettingsFile readSettings(const QString& path)
{
    const UserFile::Reading reading = UserFile::read(path, maxSettingsSize);
    switch (reading.state) {
    case UserFile::Reading::State::missing: return {};  // a missing file is an empty object
    case UserFile::Reading::State::refused: return {{}, reading.error + QStringLiteral("; left as it is")};
    case UserFile::Reading::State::tooLarge: return {{}, path + QStringLiteral(" is too large to edit; left as it is")};
    case UserFile::Reading::State::read: break;
    }
    if (reading.bytes.trimmed().isEmpty()) return {};
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(reading.bytes, &parseError);
    if (!document.isObject()) return {{}, path + QStringLiteral(" does not hold a JSON object; left as it is")};
    return {document.object(), std::nullopt};
}

// Members come out sorted: a JSON object keeps its keys in order.
std::optional<QString> writeSettings(const QString& path, const QJsonObject& object)
{
    return UserFile::write(path, QJsonDocument(object).toJson(QJsonDocument::Indented), UserFile::privateFile);
}

bool isOurHook(const QJsonValue& hook)
{
    return hook.isObject() && hook.toObject().value(QLatin1String("command")).isString() &&
           hook.toObject()
               .value(QLatin1String("command"))
               .toString()
               .contains(QLatin1String(AgentPermissionService::hookMarker));
}

// The entries of a "PermissionRequest" list without our hook object; an entry left with no hook
// goes, entries of other shapes stay as they are.
QJsonArray withoutOurs(const QJsonArray& entries)
{
    QJsonArray kept;
    for (const QJsonValue& entry : entries) {
        const QJsonValue hooks = entry.toObject().value(QLatin1String("hooks"));
        if (!entry.isObject() || !hooks.isArray()) {
            kept.append(entry);
            continue;
        }
        QJsonArray remaining;
        bool removed = false;
        for (const QJsonValue& hook : hooks.toArray()) {
            if (isOurHook(hook)) {
                removed = true;
            } else {
                remaining.append(hook);
            }
        }
        if (!removed) {
            kept.append(entry);
        } else if (!remaining.isEmpty()) {
            QJsonObject changed = entry.toObject();
            changed.insert(QLatin1String("hooks"), remaining);
            kept.append(changed);
        }
    }
    return kept;
}

// The request folder may be used only when it is a real folder of this user that nobody else
// can write to.
std::optional<QString> unsafeFolder(const QString& folder)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0)
        return folder + QStringLiteral(": ") + systemError(errno);
    if (S_ISLNK(info.st_mode)) return folder + QStringLiteral(" is a link; permission requests are not read from it");
    if (!S_ISDIR(info.st_mode)) return folder + QStringLiteral(" is not a folder");
    if (info.st_uid != ::getuid()) return folder + QStringLiteral(" belongs to another user");
    if (info.st_mode & 022)
        return folder + QStringLiteral(" can be written by others; permission requests are not read from it");
    return std::nullopt;
}

// Whoever may write a folder on the way to the hook script may swap the script the agent runs:
// every folder from the script's up to the home folder must be this user's (links followed) and
// writable by nobody else. Folders not made yet are made private by the write.
std::optional<QString> unsafeScriptFolder(const QString& scriptPath, const QString& home)
{
    const QString top = QDir::cleanPath(home);
    for (QString folder = QFileInfo(scriptPath).absolutePath();; folder = QFileInfo(folder).absolutePath()) {
        struct stat info {};
        if (::stat(QFile::encodeName(folder).constData(), &info) == 0) {
            const auto refused = [&folder](const QString& why) {
                return folder + why + QStringLiteral("; the permission hook is not installed");
            };
            if (!S_ISDIR(info.st_mode)) return refused(QStringLiteral(" is not a folder"));
            if (info.st_uid != ::getuid()) return refused(QStringLiteral(" belongs to another user"));
            if (info.st_mode & 022) return refused(QStringLiteral(" can be written by others"));
        } else if (errno != ENOENT) {
            return folder + QStringLiteral(": ") + systemError(errno);
        }
        if (folder == top || folder == QDir::rootPath() || !folder.startsWith(top)) return std::nullopt;
    }
}

double ageOf(const struct stat& info, const QDateTime& now)
{
    const qint64 modified = qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
    return (now.toMSecsSinceEpoch() - modified) / 1000.0;
}

// A request file read without following links, regular files only, at most `limit` bytes.
std::optional<QByteArray> readRequestFile(const QString& path, qint64 limit)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > limit) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n <= 0) break;
        got += n;
    }
    ::close(fd);
    bytes.truncate(got);
    return bytes;
}

}  // namespace

AgentPermissionService::AgentPermissionService(Scheduler& scheduler, Paths paths, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
    , paths_(std::move(paths))
{
}

AgentPermissionService::~AgentPermissionService() = default;

QString AgentPermissionService::defaultRequestFolder()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (!LocalFile::isAbsolutePath(data)) data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/Lumeva/permissions");
}

QString AgentPermissionService::scriptPath() const
{
    return paths_.home + QStringLiteral("/.config/lumeva/claude-permission-hook.sh");
}

QString AgentPermissionService::settingsPath() const { return paths_.home + QStringLiteral("/.claude/settings.json"); }

QString AgentPermissionService::processName()
{
    QFile comm(QStringLiteral("/proc/self/comm"));
    if (comm.open(QIODevice::ReadOnly)) {
        const QString name = QString::fromLocal8Bit(comm.read(64)).trimmed();
        if (!name.isEmpty()) return name;
    }
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName().left(15);
}

void AgentPermissionService::setPending(QList<AgentPermissionRequest> pending)
{
    publish(this, pending_, std::move(pending), &AgentPermissionService::pendingChanged);
}

std::optional<AgentPermissionRequest> AgentPermissionService::current() const
{
    if (pending_.isEmpty()) return std::nullopt;
    return pending_.first();
}

void AgentPermissionService::setInstallError(std::optional<QString> error)
{
    if (error) qCWarning(lcPermissions).noquote() << "the permission hook:" << *error;
    publish(this, installError_, std::move(error), &AgentPermissionService::installErrorChanged);
}

// ---- The request folder ----------------------------------------------------------------------------

std::optional<QString> AgentPermissionService::prepareFolder() const
{
    const QByteArray folder = QFile::encodeName(paths_.requestFolder);
    struct stat info {};
    if (::lstat(folder.constData(), &info) != 0) {
        if (auto error = UserFile::makeFolder(paths_.requestFolder)) return error;
    }
    return unsafeFolder(paths_.requestFolder);
}

void AgentPermissionService::start()
{
    if (running_ || paths_.requestFolder.isEmpty()) return;
    if (const auto problem = prepareFolder()) {
        setInstallError(problem);
        return;
    }
    running_ = true;
    watcher_ = FileWatch::create();
    if (watchRequestFolder() < 0) {
        qCWarning(lcPermissions).noquote() << "The request folder cannot be watched (" << std::strerror(errno)
                                           << "): it is looked at every" << sweepInterval << "s instead";
    }
    watcher_->onEvents = [this](const QList<FileWatch::Event>& events) {
        scan();
        // The folder went, and its watch with it: the sweep looks for it until it can be watched
        // again.
        if (std::any_of(events.cbegin(), events.cend(),
                        [](const FileWatch::Event& e) { return e.changes.testFlag(FileWatch::Change::ended); }))
            updateSweep(true);
    };
    scan();
}

void AgentPermissionService::stop()
{
    running_ = false;
    watcher_.reset();
    sweepTask_.cancel();
    setPending({});
}

int AgentPermissionService::watchRequestFolder()
{
    return watcher_->add(paths_.requestFolder, FileWatch::folderListing, FileWatch::Option::onlyFolder);
}

void AgentPermissionService::updateSweep(bool filesPresent)
{
    // Without a watch the sweep is all that finds new requests.
    if (!filesPresent && (!watcher_ || !watcher_->isEmpty())) {
        sweepTask_.cancel();
    } else if (!sweepTask_.isActive() && running_) {
        sweepTask_ = scheduler_.every(sweepInterval, [this] { scan(); });
    }
}

void AgentPermissionService::scan()
{
    if (paths_.requestFolder.isEmpty()) return;
    // A watch not had at the start, or ended with its folder, is tried again at each look.
    if (watcher_ && watcher_->isEmpty()) watchRequestFolder();
    QDir folder(paths_.requestFolder);
    if (!folder.exists()) return;
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    const QDateTime now = scheduler_.clock().wallNow();
    const auto statOf = [&](const QString& name, struct stat& info) {
        return ::lstat(QFile::encodeName(folder.filePath(name)).constData(), &info) == 0;
    };

    QList<AgentPermissionRequest> open;
    bool filesPresent = false;
    for (const QString& name : names) {
        struct stat info {};
        if (!statOf(name, info)) continue;
        const double age = ageOf(info, now);
        if (name.endsWith(requestSuffix)) {
            filesPresent = true;
            const QString id = name.chopped(requestSuffix.size());
            const QString decision = id + decisionSuffix;
            if (names.contains(decision) || age > openFor) {
                if (age > keptFor) {
                    folder.remove(name);
                    folder.remove(decision);
                }
                continue;
            }
            const auto known = std::find_if(pending_.cbegin(), pending_.cend(),
                                            [&](const AgentPermissionRequest& request) { return request.id == id; });
            if (known != pending_.cend()) {
                open.append(*known);
                continue;
            }
            const auto bytes = readRequestFile(folder.filePath(name), maxRequestSize);
            if (!bytes) continue;
            auto request = AgentPermissionRequest::fromRequestFile(id, *bytes, now);
            if (!request) continue;
            open.append(*request);
            emit requestArrived(*request);
        } else if (const QString base = leftoverBase(name); !base.isEmpty()) {
            filesPresent = true;
            // Leftovers of requests that are gone: a late decision, a half-written file.
            QString id = base;
            for (const QLatin1String suffix : {decisionSuffix, requestSuffix}) {
                if (id.endsWith(suffix)) id.chop(suffix.size());
            }
            if (age > keptFor && !names.contains(id + requestSuffix)) folder.remove(name);
        }
    }
    std::stable_sort(open.begin(), open.end(), [](const AgentPermissionRequest& a, const AgentPermissionRequest& b) {
        return a.receivedAt < b.receivedAt;
    });
    // Requests are equal by their ids: the same list in the same order is no news.
    if (open != pending_) setPending(std::move(open));
    updateSweep(filesPresent);
}

bool AgentPermissionService::decide(const AgentPermissionRequest& request, bool allow)
{
    if (const auto failure = writeDecision(request.id, allow)) {
        // The hook never sees this answer: the request stays up to be answered again until it
        // expires like any other.
        qCWarning(lcPermissions) << "could not answer the permission request" << request.id << "-" << *failure;
        return false;
    }
    QList<AgentPermissionRequest> remaining = pending_;
    remaining.removeAll(request);
    setPending(std::move(remaining));
    return true;
}

std::optional<QString> AgentPermissionService::writeDecision(const QString& id, bool allow) const
{
    if (paths_.requestFolder.isEmpty()) return std::nullopt;  // no folder, no hook waiting on one
    if (id.isEmpty() || id.contains(u'/')) return QStringLiteral("not a request file's name");
    return UserFile::write(QDir(paths_.requestFolder).filePath(id + decisionSuffix), decisionDocument(allow));
}

QByteArray AgentPermissionService::decisionDocument(bool allow)
{
    QJsonObject decision{{QStringLiteral("behavior"), allow ? QStringLiteral("allow") : QStringLiteral("deny")}};
    if (!allow) decision.insert(QStringLiteral("message"), QStringLiteral("Denied from the notch (Lumeva)"));
    const QJsonObject output{{QStringLiteral("hookEventName"), QStringLiteral("PermissionRequest")},
                             {QStringLiteral("decision"), decision}};
    return QJsonDocument(QJsonObject{{QStringLiteral("hookSpecificOutput"), output}}).toJson(QJsonDocument::Compact);
}

// ---- The hook ---------------------------------------------------------------------------------------

QString AgentPermissionService::shellQuoted(const QString& text)
{
    QString quoted = text;
    quoted.replace(u'\'', QLatin1String("'\\''"));
    return u'\'' + quoted + u'\'';
}

std::optional<QString> AgentPermissionService::hookScript(const QString& requestFolder, const QString& processName,
                                                          int polls)
{
    for (const QString& value : {requestFolder, processName}) {
        if (value.isEmpty() || value.contains(u'\n') || value.contains(u'\r') || value.contains(QChar(0)))
            return std::nullopt;
    }
    QStringList lines = {
        QStringLiteral("#!/bin/bash"),
        QLatin1String(hookMarker),
        QStringLiteral(
            "# Installed by Lumeva (Settings \u203A Apps & AI \u203A Approve Claude Code permissions from the "
            "notch)."),
        QStringLiteral("# Hands a Claude Code permission prompt to the island and prints the answer."),
        QStringLiteral("DIR=") + shellQuoted(requestFolder),
        QStringLiteral("APP=") + shellQuoted(processName),
        QStringLiteral("umask 077"),
        QStringLiteral("mkdir -p -m 700 \"$DIR\" 2>/dev/null"),
        // Only a real folder of this user that nobody else can write to.
        QStringLiteral("[ -d \"$DIR\" ] && [ ! -L \"$DIR\" ] && [ -O \"$DIR\" ] && [ -z \"$(find \"$DIR\" -maxdepth 0 "
                       "-perm /022 2>/dev/null)\" ] || exit 0"),
        QStringLiteral("LOG=\"$DIR/hook.log\""),
        QStringLiteral("if [ -f \"$LOG\" ] && [ \"$(stat -c %s \"$LOG\" 2>/dev/null || echo 0)\" -gt 1048576 ]; then "
                       "tail -c 524288 \"$LOG\" > \"$LOG.tmp\" 2>/dev/null && mv -f \"$LOG.tmp\" \"$LOG\"; fi"),
        QStringLiteral("echo \"$(date '+%F %T') invoked pid=$$\" >> \"$LOG\" 2>/dev/null"),
        QStringLiteral("running() { pgrep -u \"$(id -u)\" -x \"$APP\" >/dev/null 2>&1; }"),
        QStringLiteral("running || exit 0"),
        QStringLiteral("ID=\"$(date +%s)-$$-$RANDOM\""),
        QStringLiteral("REQ=\"$DIR/$ID.request.json\""),
        QStringLiteral("DEC=\"$DIR/$ID.decision.json\""),
        QStringLiteral("cat > \"$REQ.tmp\" && mv \"$REQ.tmp\" \"$REQ\" || { rm -f \"$REQ.tmp\"; exit 0; }"),
        QStringLiteral("i=0"),
        QStringLiteral("while [ $i -lt %1 ]; do").arg(polls),
        QStringLiteral("  if [ -s \"$DEC\" ]; then cat \"$DEC\"; rm -f \"$REQ\" \"$DEC\"; exit 0; fi"),
        QStringLiteral("  running || { rm -f \"$REQ\"; exit 0; }"),
        QStringLiteral("  sleep 0.2; i=$((i+1))"),
        QStringLiteral("done"),
        QStringLiteral("rm -f \"$REQ\""),
        QStringLiteral("exit 0"),
    };
    return lines.join(u'\n');
}

QJsonObject AgentPermissionService::withHook(QJsonObject settings, const QString& scriptPath)
{
    settings = withoutHook(settings);
    QJsonObject hooks = settings.value(QLatin1String("hooks")).toObject();
    QJsonArray entries = hooks.value(QLatin1String("PermissionRequest")).toArray();
    for (const QJsonValue& entry : std::as_const(entries)) {
        if (!entry.isObject()) {
            entries = {};  // not a list of entries: replaced
            break;
        }
    }
    const QJsonObject hook{{QStringLiteral("type"), QStringLiteral("command")},
                           {QStringLiteral("command"), shellQuoted(scriptPath) + u' ' + QLatin1String(hookMarker)},
                           {QStringLiteral("timeout"), 40}};
    entries.append(QJsonObject{{QStringLiteral("hooks"), QJsonArray{hook}}});
    hooks.insert(QStringLiteral("PermissionRequest"), entries);
    settings.insert(QStringLiteral("hooks"), hooks);
    return settings;
}

QJsonObject AgentPermissionService::withoutHook(QJsonObject settings)
{
    const QJsonValue hooksValue = settings.value(QLatin1String("hooks"));
    if (!hooksValue.isObject()) return settings;
    QJsonObject hooks = hooksValue.toObject();
    const QJsonValue entries = hooks.value(QLatin1String("PermissionRequest"));
    if (!entries.isArray()) return settings;
    const QJsonArray kept = withoutOurs(entries.toArray());
    if (kept.isEmpty()) {
        hooks.remove(QLatin1String("PermissionRequest"));
    } else {
        hooks.insert(QStringLiteral("PermissionRequest"), kept);
    }
    settings.insert(QStringLiteral("hooks"), hooks);
    return settings;
}

bool AgentPermissionService::hasHook(const QJsonObject& settings)
{
    const QJsonArray entries =
        settings.value(QLatin1String("hooks")).toObject().value(QLatin1String("PermissionRequest")).toArray();
    for (const QJsonValue& entry : entries) {
        for (const QJsonValue& hook : entry.toObject().value(QLatin1String("hooks")).toArray()) {
            if (isOurHook(hook)) return true;
        }
    }
    return false;
}

bool AgentPermissionService::isHookInstalled() const
{
    if (paths_.home.isEmpty()) return false;
    const SettingsFile settings = readSettings(settingsPath());
    if (settings.error || !hasHook(settings.object)) return false;
    // The entry alone is not enough: the script must be there and be the one we'd write now.
    const auto script = hookScript(paths_.requestFolder, processName());
    if (!script) return false;
    const UserFile::Reading written = UserFile::read(scriptPath(), 1024 * 1024);
    return written.state == UserFile::Reading::State::read && written.bytes == script->toUtf8() &&
           (QFileInfo(scriptPath()).permissions() & QFileDevice::ExeUser);
}

void AgentPermissionService::installHook()
{
    setInstallError(std::nullopt);
    if (paths_.home.isEmpty() || paths_.requestFolder.isEmpty()) return;
    if (QStandardPaths::findExecutable(QStringLiteral("pgrep")).isEmpty()) {
        setInstallError(QStringLiteral("pgrep is missing (it comes with the procps package)"));
        return;
    }
    const auto script = hookScript(paths_.requestFolder, processName());
    if (!script || scriptPath().contains(u'\n')) {
        setInstallError(QStringLiteral("The hook's paths hold a line break; nothing was installed"));
        return;
    }
    if (const auto problem = prepareFolder()) {
        setInstallError(problem);
        return;
    }
    if (const auto problem = unsafeScriptFolder(scriptPath(), paths_.home)) {
        setInstallError(problem);
        return;
    }
    // Checked before anything is written: an unusable settings file leaves everything as it was.
    if (const SettingsFile check = readSettings(settingsPath()); check.error) {
        setInstallError(check.error);
        return;
    }
    if (const auto error = UserFile::write(scriptPath(), script->toUtf8(), UserFile::privateScript)) {
        setInstallError(error);
        return;
    }
    // Read again right before the write, so an edit made meanwhile is kept.
    const SettingsFile settings = readSettings(settingsPath());
    if (settings.error) {
        setInstallError(settings.error);
        return;
    }
    if (const auto error = writeSettings(settingsPath(), withHook(settings.object, scriptPath()))) {
        setInstallError(error);
    }
}

void AgentPermissionService::uninstallHook()
{
    setInstallError(std::nullopt);
    if (paths_.home.isEmpty()) return;
    const SettingsFile settings = readSettings(settingsPath());
    if (settings.error) {
        setInstallError(settings.error);
        return;
    }
    if (settings.object.value(QLatin1String("hooks")).isObject()) {
        if (const auto error = writeSettings(settingsPath(), withoutHook(settings.object))) {
            setInstallError(error);
            return;
        }
    }
    QFile::remove(scriptPath());
}
