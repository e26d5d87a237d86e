#pragma once

#include "agents/ClaudePlanUsage.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QString>

#include <optional>

// Estimates the agent plan's 5-hour and weekly use from Claude Code's own session logs: the
// replies' weighted tokens summed in hour-anchored blocks, against the busiest block of the last
// 30 days. Opens only ~/.claude/projects (logs changed since the start of the window) and one
// key of ~/.claude.json. Not thread-bound; one thread at a time uses an instance.
class LocalClaudeUsageReader {
public:
    struct Windows {
        ClaudePlanUsage::Window fiveHour;
        ClaudePlanUsage::Window weekly;
        friend bool operator==(const Windows&, const Windows&) = default;
    };
    // One counted reply.
    struct Turn {
        QDateTime time;
        double weighted = 0;
    };
    // The replies of one load, each message counted once with its largest output, in the order
    // they were first met.
    struct Turns {
        QList<Turn> held;
        // Messages by a 64-bit digest of their key: a long log's tens of thousands of replies
        // cost no string each, which would stay scattered over the heap after the read.
        QHash<quint64, qint64> bestOutput;
        QHash<quint64, qsizetype> slot;  // where in `held` a message's reply is
        // The replies by time; equal times keep the order they were met in.
        QList<Turn> ordered() const;
    };
    struct Block {
        QDateTime start;
        double used = 0;
    };

    static constexpr double minCeiling5h = 5000000;
    static constexpr double minCeilingWeek = 60000000;
    static constexpr qint64 maxLogSize = 256 * 1024 * 1024;
    // A log is read this much at a time.
    static constexpr qint64 chunkBytes = 1024 * 1024;

    explicit LocalClaudeUsageReader(QString home);

    // The two windows at `now`; none without a counted reply in the last 7 days.
    std::optional<Windows> read(const QDateTime& now);
    // Whether a read at `now` could give anything new: a log changed since the last read, or a
    // window's reset has passed.
    bool hasNews(const QDateTime& now);

    // ---- Pure parts -------------------------------------------------------------------------------
    // One log line: a counted reply goes into `turns` when it is at or after `since`.
    static void parseLine(QByteArrayView line, const QDateTime& since, Turns& turns);
    // Every line of `log` from where it stands, up to maxLogSize bytes, read a chunk at a time:
    // a log holds a chunk and one line in memory, however long it is; a line longer than a
    // session log's longest (AgentSessionReader::maxLineBytes) is no reply, and is skipped.
    static void parseLog(QIODevice& log, const QDateTime& since, Turns& turns);
    static std::vector<Block> anchoredBlocks(const QList<Turn>& turns, int hours);
    // "cachedGrowthBookFeatures" › "tengu_saffron_lattice" › "planLimitsEndDate" of the state file.
    static std::optional<QDateTime> planLimitsEndDate(const QByteArray& stateFile);

    double ceiling5h() const { return ceiling5h_; }
    double ceilingWeek() const { return ceilingWeek_; }
    int filesOpened() const { return filesOpened_; }

private:
    QList<Turn> loadTurns(const QDateTime& since);
    bool needsCalibration(const QDateTime& now) const;
    // The ceilings from the replies of the last 30 days.
    void calibrate(const QList<Turn>& monthTurns, const QDateTime& now);
    std::optional<QDateTime> weeklyReset(const QDateTime& now);
    QDateTime newestLogChange() const;

    QString home_;
    double ceiling5h_ = 0;
    double ceilingWeek_ = 0;
    std::optional<QDateTime> ceilingsComputedAt_;
    std::optional<QDateTime> weeklyResetCache_;
    std::optional<QDateTime> lastRead_;
    QDateTime lastNewestChange_;
    std::optional<QDateTime> nextReset_;
    int filesOpened_ = 0;
};
