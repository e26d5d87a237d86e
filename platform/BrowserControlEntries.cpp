#include "platform/BrowserControlEntries.h"

#include "platform/LocalFile.h"
#include "platform/UserFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QByteArray kExec = QByteArrayLiteral("Exec=");

// Where the program of an Exec value ends: after a leading "env" and its assignments, the
// first word (quoted or not).
qsizetype programEnd(const QByteArray& value)
{
    qsizetype at = 0;
    bool afterEnv = false;
    while (at < value.size()) {
        while (at < value.size() && value[at] == ' ') ++at;
        qsizetype end = at;
        if (end < value.size() && value[end] == '"') {
            ++end;
            while (end < value.size() && value[end] != '"') end += value[end] == '\\' ? 2 : 1;
            end = std::min(end + 1, value.size());
        }
        // A word ends at a space only, also after a closing quote.
        while (end < value.size() && value[end] != ' ') ++end;
        const QByteArray word = value.mid(at, end - at);
        if (!afterEnv && word == "env") {
            afterEnv = true;
        } else if (!(afterEnv && word.contains('=') && !word.startsWith('"'))) {
            return end;
        }
        at = end;
    }
    return value.size();
}

bool isText(const QByteArray& entry) { return !entry.contains('\0') && QString::fromUtf8(entry).toUtf8() == entry; }

QString entryIn(const QString& folder, const QString& id) { return folder + u'/' + id + QStringLiteral(".desktop"); }

std::optional<QByteArray> read(const QString& path)
{
    return LocalFile::readRegular(path, BrowserControlEntries::kMaxEntryBytes);
}

}  // namespace

const QStringList& BrowserControlEntries::desktopIds()
{
    static const QStringList ids{"chromium",      "google-chrome",  "google-chrome-stable",
                                 "brave-browser", "microsoft-edge", "vivaldi-stable",
                                 "opera"};
    return ids;
}

std::optional<QByteArray> BrowserControlEntries::withFlag(const QByteArray& entry)
{
    if (!isText(entry)) return std::nullopt;
    QList<QByteArray> lines = entry.split('\n');
    bool exec = false;
    for (QByteArray& line : lines) {
        if (!line.startsWith(kExec) || line.mid(kExec.size()).trimmed().isEmpty()) continue;
        exec = true;
        QByteArray value = line.mid(kExec.size());
        if (value.split(' ').contains(kFlag)) continue;
        const qsizetype end = programEnd(value);
        if (end == 0) continue;
        value.insert(end, QByteArray(" ") + kFlag);
        line = kExec + value;
    }
    if (!exec) return std::nullopt;
    return lines.join('\n');
}

bool BrowserControlEntries::hasFlag(const QByteArray& entry)
{
    bool exec = false;
    for (const QByteArray& line : entry.split('\n')) {
        // A line that starts nothing needs no flag.
        if (!line.startsWith(kExec) || line.mid(kExec.size()).trimmed().isEmpty()) continue;
        exec = true;
        if (!line.mid(kExec.size()).split(' ').contains(kFlag)) return false;
    }
    return exec;
}

BrowserControlEntries::Folders BrowserControlEntries::Folders::current()
{
    Folders folders;
    folders.user =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/applications");
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty()) dirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : dirs.split(u':', Qt::SkipEmptyParts)) {
        if (LocalFile::isAbsolutePath(dir)) folders.system.append(dir + QStringLiteral("/applications"));
    }
    return folders;
}

QStringList BrowserControlEntries::installed(const Folders& folders)
{
    QStringList ids;
    for (const QString& id : desktopIds()) {
        for (const QString& folder : folders.system) {
            if (QFileInfo(entryIn(folder, id)).isFile()) {
                ids.append(id);
                break;
            }
        }
    }
    return ids;
}

bool BrowserControlEntries::isOn(const Folders& folders)
{
    const QStringList ids = installed(folders);
    if (ids.isEmpty()) return false;
    for (const QString& id : ids) {
        const std::optional<QByteArray> entry = read(entryIn(folders.user, id));
        if (!entry || !hasFlag(*entry)) return false;
    }
    return true;
}

BrowserControlEntries::Outcome BrowserControlEntries::switchOn(const Folders& folders)
{
    Outcome outcome;
    if (UserFile::makeFolder(folders.user)) {
        outcome.error = QStringLiteral("could not create %1").arg(folders.user);
        return outcome;
    }
    for (const QString& id : installed(folders)) {
        const QString target = entryIn(folders.user, id);
        // The user's own entry wins, as it does for the desktop; else the first system one.
        std::optional<QByteArray> source = QFileInfo::exists(target) ? read(target) : std::nullopt;
        if (!QFileInfo::exists(target)) {
            for (const QString& folder : folders.system) {
                if ((source = read(entryIn(folder, id)))) break;
            }
        }
        if (!source) {
            outcome.error = QStringLiteral("%1 could not be read").arg(id);
            continue;
        }
        if (hasFlag(*source)) continue;
        const std::optional<QByteArray> flagged = withFlag(*source);
        if (!flagged) {
            outcome.error = QStringLiteral("%1 has no command to start").arg(id);
            continue;
        }
        if (const std::optional<QString> error = UserFile::write(target, *flagged)) {
            outcome.error = *error;
            continue;
        }
        outcome.written.append(id);
    }
    return outcome;
}
