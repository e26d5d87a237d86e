#include "agents/AgentSessionReader.h"

#include "agents/AgentLogTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStringDecoder>

#include <sys/stat.h>

#include <algorithm>

namespace {

quint64 inodeOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return 0;
    return quint64(info.st_ino);
}

}  // namespace

AgentSessionReader::AgentSessionReader(QString home)
    : home_(std::move(home))
{
}

QString AgentSessionReader::logFolder(AgentSource source) const
{
    if (home_.isEmpty()) return {};
    switch (source) {
    case AgentSource::claude: return home_ + QStringLiteral("/.claude/projects");
    case AgentSource::codex: return home_ + QStringLiteral("/.codex/sessions");
    case AgentSource::antigravity: return {};
    }
    return {};
}

std::optional<AgentSessionReader::LogFile> AgentSessionReader::newestLog(AgentSource source, const QDateTime& now)
{
    const QString folder = logFolder(source);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return std::nullopt;
    QList<LogFile> logs;
    const QDateTime oldestAllowed = now.addMSecs(-qint64(logLifetime * 1000));
    AgentLogTree::forEachLog(folder, [&](const QFileInfo& log) {
        // A subagent's log sits in its session's folder ("<session>/subagents/agent-….jsonl"):
        // its work is the session's, not a session of its own.
        if (source == AgentSource::claude && log.dir().dirName() == QLatin1String("subagents")) return;
        const QDateTime mtime = log.lastModified().toUTC();
        if (mtime.isValid() && mtime > oldestAllowed) logs.append({log.filePath(), mtime});
    });
    // Newest first; equal dates keep the order they were met in.
    std::stable_sort(logs.begin(), logs.end(), [](const LogFile& a, const LogFile& b) { return a.mtime > b.mtime; });
    for (const LogFile& log : std::as_const(logs)) {
        if (source == AgentSource::codex || isInteractive(log.path)) return log;
    }
    return std::nullopt;
}

bool AgentSessionReader::isInteractive(const QString& path)
{
    if (const auto known = interactivityCache_.constFind(path); known != interactivityCache_.constEnd()) return *known;
    bool verdict = true;
    QFile file(path);
    ++filesOpened_;
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray head = file.read(interactivityProbe);
        file.close();
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(head);
        if (!utf8.hasError()) {
            for (const QStringView line : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
                const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8());
                if (!document.isObject()) continue;
                const QJsonObject entry = document.object();
                if (entry.value(QLatin1String("type")).toString() != QLatin1String("user")) continue;
                const QString entrypoint = entry.value(QLatin1String("entrypoint")).toString();
                const QString promptSource = entry.value(QLatin1String("promptSource")).toString();
                if (entry.value(QLatin1String("isSidechain")).toBool()) {
                    verdict = false;  // a subagent's log, wherever it lies
                } else if (entrypoint.startsWith(QLatin1String("sdk"))) {
                    verdict = false;
                } else if (promptSource != QLatin1String("sdk")) {
                    verdict = true;
                } else {
                    verdict = entrypoint == QLatin1String("claude-desktop");
                }
                break;
            }
        }
    }
    interactivityCache_.insert(path, verdict);
    return verdict;
}

AgentSessionReader::Reading AgentSessionReader::status(AgentSource source, const QDateTime& now, bool walk)
{
    if (source == AgentSource::antigravity || home_.isEmpty()) return {};

    std::optional<LogFile> log;
    if (!walk && lastFound_.contains(source)) {
        // Only the known newest log changed: its date is all that needs looking at.
        LogFile known = lastFound_.value(source);
        const QFileInfo info(known.path);
        if (info.exists()) {
            known.mtime = info.lastModified().toUTC();
            if (known.mtime > now.addMSecs(-qint64(logLifetime * 1000))) log = known;
        }
        if (!log) return status(source, now, true);
    } else {
        log = newestLog(source, now);
    }
    if (!log) {
        lastFound_.remove(source);
        return {};
    }
    lastFound_.insert(source, *log);

    Reading reading = readLog(source, *log, now);
    reading.logPath = log->path;
    return reading;
}

AgentSessionReader::Reading AgentSessionReader::readLog(AgentSource source, const LogFile& log, const QDateTime& now)
{
    auto cached = cache_.find(source);
    if (cached == cache_.end() || cached->path != log.path) return readFresh(source, log, now);

    CacheEntry& entry = *cached;
    const QFileInfo info(log.path);
    // A date that moves, or a size that does (dates may be coarser than two quick appends).
    if (entry.mtime != log.mtime || (info.exists() && info.size() != entry.size)) {
        // A log cut below what was read, or replaced by another file, is read again from the start.
        if (quint64(info.size()) < entry.acc.byteOffset || inodeOf(log.path) != entry.inode)
            return readFresh(source, log, now);
        QFile file(log.path);
        ++filesOpened_;
        if (file.open(QIODevice::ReadOnly) && file.seek(qint64(entry.acc.byteOffset))) {
            const QByteArray appended = file.read(readLimit);
            file.close();
            qsizetype keep = appended.lastIndexOf('\n') + 1;
            // A line longer than a whole read is given up, so the reader moves past it.
            if (keep == 0 && appended.size() >= readLimit) keep = appended.size();
            consume(appended.left(keep), source, entry.acc, now);
            entry.acc.byteOffset += quint64(keep);
            entry.mtime = log.mtime;
            entry.size = info.size();
        } else {
            return {buildStatus(source, entry.acc, log.mtime, now), nextStateEdge(entry.acc, log.mtime, now),
                    std::nullopt};
        }
    }
    return {buildStatus(source, entry.acc, entry.mtime, now), nextStateEdge(entry.acc, entry.mtime, now), std::nullopt};
}

AgentSessionReader::Reading AgentSessionReader::readFresh(AgentSource source, const LogFile& log, const QDateTime& now)
{
    QFile file(log.path);
    ++filesOpened_;
    if (!file.open(QIODevice::ReadOnly)) return {};
    const qint64 size = file.size();
    qint64 start = 0;
    if (size > readLimit) {
        // Only the end of a huge log is read, from the first whole line on.
        start = size - readLimit;
        file.seek(start);
        const QByteArray skipped = file.readLine(readLimit);
        start += skipped.size();
    }
    const QByteArray bytes = file.read(readLimit);
    const quint64 inode = inodeOf(log.path);
    file.close();
    CacheEntry entry{log.path, log.mtime, inode, size, {}};
    const qsizetype keep = bytes.lastIndexOf('\n') + 1;
    consume(bytes.left(keep), source, entry.acc, now);
    entry.acc.byteOffset = quint64(start + keep);
    cache_.insert(source, entry);
    return {buildStatus(source, entry.acc, log.mtime, now), nextStateEdge(entry.acc, log.mtime, now), std::nullopt};
}
