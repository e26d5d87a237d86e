#include "agents/AgentSessionReader.h"

#include "agents/AgentLogTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringDecoder>

#include <sys/stat.h>

#include <algorithm>
#include <utility>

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
    ++treesWalked_;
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

QString AgentSessionReader::claudeProjectFolder(const QString& cwd)
{
    QString name = cwd;
    for (QChar& c : name) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))) c = u'-';
    }
    return name;
}

std::optional<QString> AgentSessionReader::claudeSessionLog(const QString& sessionID, const std::optional<QString>& cwd)
{
    // The id comes from a request file: only a plain name can be a log's name.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_-]{1,128}$"));
    const QString folder = logFolder(AgentSource::claude);
    if (folder.isEmpty() || !plainName.match(sessionID).hasMatch()) return std::nullopt;
    const QString fileName = sessionID + QStringLiteral(".jsonl");
    const auto isLog = [](const QFileInfo& info) { return info.isFile() && !info.isSymLink(); };
    if (cwd && !cwd->isEmpty()) {
        const QFileInfo info(folder + u'/' + claudeProjectFolder(*cwd) + u'/' + fileName);
        if (isLog(info)) return info.filePath();
    }
    std::optional<QString> log;
    ++treesWalked_;
    AgentLogTree::forEachLog(folder, [&](const QFileInfo& info) {
        if (!log && info.fileName() == fileName && info.dir().dirName() != QLatin1String("subagents") && isLog(info))
            log = info.filePath();
    });
    return log;
}

AgentSessionReader::Reading AgentSessionReader::claudeSessionIn(const QString& path, const QDateTime& now)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink()) return {};
    Reading reading = readLog(AgentSource::claude, LogFile{path, info.lastModified().toUTC()}, now);
    reading.logPath = path;
    return reading;
}

std::optional<AgentSessionReader::LogFile> AgentSessionReader::newerTouched(AgentSource source,
                                                                            const QStringList& touched,
                                                                            const std::optional<LogFile>& known,
                                                                            const QDateTime& now)
{
    const QString folder = logFolder(source) + u'/';
    const QDateTime oldestAllowed = now.addMSecs(-qint64(logLifetime * 1000));
    std::optional<LogFile> newest = known;
    for (const QString& path : touched) {
        if (!path.startsWith(folder) || (known && path == known->path)) continue;
        const QFileInfo log(path);
        if (!log.isFile() || log.isSymLink() || log.suffix() != QLatin1String("jsonl") || log.fileName().size() <= 6)
            continue;
        if (source == AgentSource::claude && log.dir().dirName() == QLatin1String("subagents")) continue;
        const QDateTime mtime = log.lastModified().toUTC();
        if (!mtime.isValid() || mtime <= oldestAllowed || (newest && mtime <= newest->mtime)) continue;
        if (source == AgentSource::claude && !isInteractive(path)) continue;
        newest = LogFile{path, mtime};
    }
    return newest;
}

AgentSessionReader::Reading AgentSessionReader::status(AgentSource source, const QDateTime& now, bool walk,
                                                       const QStringList& touched)
{
    if (source == AgentSource::antigravity || home_.isEmpty()) return {};

    std::optional<LogFile> log;
    if (!walk && lastFound_.contains(source)) {
        // Only the known newest log changed, or the logs touched: their dates are all that needs
        // looking at.
        LogFile known = lastFound_.value(source);
        const QFileInfo info(known.path);
        if (info.exists()) {
            known.mtime = info.lastModified().toUTC();
            if (known.mtime > now.addMSecs(-qint64(logLifetime * 1000))) log = known;
        }
        if (!log) return status(source, now, true);
        log = newerTouched(source, touched, log, now);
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

qint64 AgentSessionReader::bytesKept() const
{
    qint64 kept = 0;
    for (const CacheEntry& entry : cache_) kept += entry.unparsed.capacity();
    return kept;
}

AgentSessionReader::CacheEntry& AgentSessionReader::freshEntry(const LogFile& log)
{
    if (!cache_.contains(log.path) && cache_.size() >= keptLogs) {
        // The summary used longest ago makes room.
        auto oldest = cache_.begin();
        for (auto it = cache_.begin(); it != cache_.end(); ++it)
            if (it->lastUsed < oldest->lastUsed) oldest = it;
        cache_.erase(oldest);
    }
    CacheEntry& entry = cache_[log.path];
    entry = CacheEntry{};
    entry.inode = inodeOf(log.path);
    const qint64 size = QFileInfo(log.path).size();
    if (size > readLimit) {
        // Only the end of a huge log is read, from the first whole line on.
        entry.acc.byteOffset = quint64(size - readLimit);
        entry.skipping = true;
    }
    return entry;
}

AgentSessionReader::Reading AgentSessionReader::readLog(AgentSource source, const LogFile& log, const QDateTime& now)
{
    auto cached = cache_.find(log.path);
    const QFileInfo info(log.path);
    // A log cut below what was read, or replaced by another file, is read again from the start.
    const bool fresh =
        cached == cache_.end() || quint64(info.size()) < cached->acc.byteOffset || inodeOf(log.path) != cached->inode;
    CacheEntry& entry = fresh ? freshEntry(log) : *cached;
    if (fresh && entry.skipping) readHead(source, log.path, entry, now);
    entry.lastUsed = ++uses_;
    bool unfinished = false;
    // A date that moves, or a size that does (dates may be coarser than two quick appends), or
    // lines left from the turn before.
    if (fresh || entry.mtime != log.mtime || info.size() != entry.size || entry.unparsed.contains('\n') ||
        quint64(info.size()) > entry.acc.byteOffset) {
        unfinished = readTurn(source, log.path, entry, now);
        entry.mtime = log.mtime;
        entry.size = info.size();
    }
    return {buildStatus(source, entry.acc, entry.mtime, now), nextStateEdge(entry.acc, entry.mtime, now), std::nullopt,
            unfinished};
}

void AgentSessionReader::readHead(AgentSource source, const QString& path, CacheEntry& entry, const QDateTime& now)
{
    QFile file(path);
    ++filesOpened_;
    if (!file.open(QIODevice::ReadOnly)) return;
    QByteArray head = file.read(std::min<qint64>(headBytes, qint64(entry.acc.byteOffset)));
    bytesRead_ += head.size();
    entry.headRead = head.size();
    head.truncate(head.lastIndexOf('\n') + 1);
    consume(head, source, entry.acc, now);
}

bool AgentSessionReader::readTurn(AgentSource source, const QString& path, CacheEntry& entry, const QDateTime& now)
{
    // A turn reads more only while the lines in hand are fewer than a turn's worth; a line in
    // progress is always read on, up to where it ends or is given up.
    const bool wholeLineInHand = entry.unparsed.contains('\n');
    // The beginning of a long log, read first, counts in the turn.
    const qint64 turn = turnBytes - std::exchange(entry.headRead, 0);
    const qint64 wanted = wholeLineInHand ? std::max<qint64>(0, turn - entry.unparsed.size()) : turn;
    qint64 got = 0;
    if (wanted > 0) {
        QFile file(path);
        ++filesOpened_;
        if (file.open(QIODevice::ReadOnly) && file.seek(qint64(entry.acc.byteOffset))) {
            // No more than the log holds: a read's buffer is as large as asked for, and it would
            // stay with the bytes left unparsed.
            const QByteArray bytes = file.read(std::min(wanted, std::max<qint64>(0, file.size() - file.pos())));
            got = bytes.size();
            bytesRead_ += got;
            entry.acc.byteOffset += quint64(got);
            entry.unparsed += bytes;
        }
    }

    const qint64 outputBefore = entry.acc.outputTokens;
    const QByteArray& bytes = entry.unparsed;
    qsizetype start = 0;
    int lines = 0;
    while (start < bytes.size() && lines < turnLines) {
        const qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) break;
        if (entry.skipping) {
            entry.skipping = false;
        } else if (end - start <= maxLineBytes) {
            consumeLine(QByteArrayView(bytes.constData() + start, end - start), source, entry.acc, now);
            ++lines;
        }
        start = end + 1;
    }
    finishRead(entry.acc, outputBefore, now);
    entry.unparsed.remove(0, start);
    // Between reads a log keeps its line in progress, not the room its reads took.
    entry.unparsed.squeeze();
    const bool linesLeft = entry.unparsed.contains('\n');
    if (!linesLeft && (entry.skipping || entry.unparsed.size() > maxLineBytes)) {
        // A line given up: what is read of it goes, and so does the rest of it as it comes.
        entry.unparsed.clear();
        entry.skipping = true;
    }
    return linesLeft || (wanted > 0 && got == wanted);
}
