#pragma once

#include "agents/AgentSource.h"
#include "agents/AgentStatus.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

// Reads the coding agents' own session logs (JSON Lines below ~/.claude/projects and
// ~/.codex/sessions) into a condensed status of each agent's newest session. Only ever reads;
// keeps a running summary of each of the few logs written in last, and reads on from where it
// stopped. A read takes at most a turn's worth of bytes and lines; a log that holds more says so,
// and the caller asks again on a later turn. Not thread-bound, but not shared either: one thread
// at a time uses an instance (the AgentSessions worker).
class AgentSessionReader {
public:
    // The running summary of one log file.
    struct Accumulator {
        std::optional<QString> model;  // raw identifier of the latest entry that named one
        std::optional<QString> project;
        std::optional<QString> task;
        qint64 outputTokens = 0;
        int turns = 0;
        std::optional<QDateTime> startedAt;
        QString lastType;
        std::optional<qint64> contextTokens;
        qint64 maxContextTokens = 0;
        std::optional<QDateTime> stretchStartedAt;
        std::optional<QDateTime> lastEventAt;
        QList<AgentStatus::TokenSample> samples;
        std::optional<AgentStatus::Activity> activity;
        QSet<QString> pendingToolIDs;
        std::optional<QString> title;
        std::optional<QString> lastPrompt;
        std::optional<QString> cwd;
        std::optional<QString> branch;
        quint64 byteOffset = 0;
        QHash<QString, qint64> outputByMessageID;
        std::optional<AgentStatus::RateWindow> ratePrimary;
        std::optional<AgentStatus::RateWindow> rateSecondary;
        std::optional<qint64> contextWindow;
    };

    // A log to read: its path and modification date.
    struct LogFile {
        QString path;
        QDateTime mtime;
    };

    // What one status request found: the status, and the next moment at which the same files
    // give another status without being touched (a state edge, or the log growing too old).
    struct Reading {
        std::optional<AgentStatus> status;
        std::optional<QDateTime> nextEdge;
        std::optional<QString> logPath;  // the log the status came from
        bool unfinished = false;         // the log holds more than this turn read
    };

    static constexpr int maxSamples = 160;
    static constexpr double stretchGap = 1800;    // a longer pause starts a new stretch
    static constexpr double workingFor = 8;       // an entry younger than this: working
    static constexpr double waitingFor = 1200;    // an answer younger than this: waiting
    static constexpr double logLifetime = 21600;  // older logs are not sessions any more
    static constexpr qint64 interactivityProbe = 65536;
    // A first read of a longer log takes its beginning (the session's task, place and start)
    // up to this many bytes, then goes on this far from its end: a long session costs what its
    // latest stretch does, and its totals count from there.
    static constexpr qint64 headBytes = 65536;
    static constexpr qint64 readLimit = 2 * 1024 * 1024;
    // The most read and parsed from a log in one turn.
    static constexpr qint64 turnBytes = 1024 * 1024;
    static constexpr int turnLines = 2000;
    // A longer line is junk, skipped up to its end.
    static constexpr qint64 maxLineBytes = 8 * 1024 * 1024;
    // How many logs' summaries are kept to read on from (the ones used last).
    static constexpr int keptLogs = 8;

    // Reads below `home` (the user's home folder).
    explicit AgentSessionReader(QString home);

    // The status of `source`'s newest session at `now`. `walk` false reuses the log found last
    // (only its modification date is looked at), for when nothing but that file changed, and
    // weighs it against the logs in `touched`, the only others that changed.
    Reading status(AgentSource source, const QDateTime& now, bool walk = true, const QStringList& touched = {});

    // The newest log of `source` modified less than six hours before `now`; a subagent's log is
    // never one.
    std::optional<LogFile> newestLog(AgentSource source, const QDateTime& now);
    // Whether a Claude Code log is a session of a person rather than of a program (SDK) or of a
    // subagent (its entries are marked as a sidechain).
    bool isInteractive(const QString& path);
    // The log of Claude Code's session `sessionID`, which Claude Code names after it
    // ("<sessionID>.jsonl") in the project folder it names after the session's `cwd`; a log
    // elsewhere below the log folder is looked for (the tree walked) when that folder has none.
    // None for an id that is no plain file name, or a session without a log.
    std::optional<QString> claudeSessionLog(const QString& sessionID, const std::optional<QString>& cwd);
    // The status at `now` of the session whose log is `path`, read on over as many calls as the
    // log takes turns: found once, read in several.
    Reading claudeSessionIn(const QString& path, const QDateTime& now);
    // Claude Code's name for the project folder of `cwd`: each character but an ASCII letter or
    // digit becomes a hyphen ("/home/sam/web.app" is "-home-sam-web-app").
    static QString claudeProjectFolder(const QString& cwd);
    // The log folders of each agent (none for Antigravity).
    QString logFolder(AgentSource source) const;

    // How many times a log file was opened, and the bytes read from logs; for tests that prove
    // quiet logs stay shut and reads stay bounded.
    int filesOpened() const { return filesOpened_; }
    // How many times a log folder was walked through, for tests that prove a lookup walks once.
    int treesWalked() const { return treesWalked_; }
    qint64 bytesRead() const { return bytesRead_; }
    // The memory the logs' bytes in hand take between reads, for tests that prove it follows
    // what is in hand.
    qint64 bytesKept() const;

    // ---- The log formats: pure ----------------------------------------------------------------

    // Applies whole lines of `bytes` to `acc` and runs the end-of-read step. A line that is not
    // UTF-8 or not a JSON object is skipped; the others still count.
    static void consume(const QByteArray& bytes, AgentSource source, Accumulator& acc, const QDateTime& now);
    static void consumeLine(QByteArrayView line, AgentSource source, Accumulator& acc, const QDateTime& now);
    static void consumeClaude(const QJsonObject& entry, Accumulator& acc, const QDateTime& now);
    static void consumeCodex(const QJsonObject& entry, Accumulator& acc);
    static void trackStretch(const QDateTime& at, Accumulator& acc);
    static void finishRead(Accumulator& acc, qint64 outputBefore, const QDateTime& now);
    static std::optional<AgentStatus> buildStatus(AgentSource source, const Accumulator& acc, const QDateTime& mtime,
                                                  const QDateTime& now);
    // When the status built from `acc` next changes by the clock alone; none when never.
    static std::optional<QDateTime> nextStateEdge(const Accumulator& acc, const QDateTime& mtime, const QDateTime& now);

    static std::optional<QString> clean(const QString& text);
    static std::optional<QString> userText(const QJsonObject& message);
    static bool isHumanPrompt(const QString& text);
    static void resolveToolResults(const QJsonObject& message, Accumulator& acc);
    static std::optional<QString> toolDetail(const QString& name, const QJsonObject& input);
    static std::optional<qint64> codexTokenTotal(const QJsonObject& payload);
    static std::optional<QString> codexMessageText(const QJsonObject& payload);
    static std::optional<AgentStatus::RateWindow> rateWindow(const QJsonValue& value);
    // An ISO 8601 date and time with a zone, with or without fractional seconds.
    static std::optional<QDateTime> islandDate(const QString& text);
    // The same from UTF-8 bytes; the shape the agents write ("2026-03-02T10:00:05.250Z") is
    // read without a detour through a string.
    static std::optional<QDateTime> islandDateFromUtf8(QByteArrayView text);

private:
    struct CacheEntry {
        QDateTime mtime;
        quint64 inode = 0;
        qint64 size = 0;        // the file's size when it was read
        QByteArray unparsed;    // read (up to acc.byteOffset) but not parsed yet
        bool skipping = false;  // inside a line given up (too long, or cut by the first read's start)
        qint64 headRead = 0;    // the bytes of the log's beginning read in this turn
        quint64 lastUsed = 0;
        Accumulator acc;
    };

    Reading readLog(AgentSource source, const LogFile& log, const QDateTime& now);
    CacheEntry& freshEntry(const LogFile& log);
    // Applies the whole lines of a long log's beginning, before its end is read.
    void readHead(AgentSource source, const QString& path, CacheEntry& entry, const QDateTime& now);
    // Reads and parses one turn's worth; true when the log holds more.
    bool readTurn(AgentSource source, const QString& path, CacheEntry& entry, const QDateTime& now);
    // The log of `touched` newer than `known`, if any; a subagent's or the SDK's log never is one.
    std::optional<LogFile> newerTouched(AgentSource source, const QStringList& touched,
                                        const std::optional<LogFile>& known, const QDateTime& now);

    QString home_;
    QHash<QString, CacheEntry> cache_;  // by path
    quint64 uses_ = 0;
    QMap<AgentSource, LogFile> lastFound_;
    QHash<QString, bool> interactivityCache_;
    int filesOpened_ = 0;
    int treesWalked_ = 0;
    qint64 bytesRead_ = 0;
};
