#include "agents/AgentSessionReader.h"
#include "agents/ClaudeUsageService.h"
#include "agents/LocalClaudeUsageReader.h"
#include "foundation/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>

using Reader = LocalClaudeUsageReader;

namespace {

QByteArray reply(const QDateTime& at, std::optional<QString> id, qint64 output, qint64 input = 0, qint64 cacheRead = 0,
                 qint64 cacheCreation = 0)
{
    QJsonObject message{{"usage", QJsonObject{{"output_tokens", output},
                                              {"input_tokens", input},
                                              {"cache_read_input_tokens", cacheRead},
                                              {"cache_creation_input_tokens", cacheCreation}}}};
    if (id) message.insert("id", *id);
    const QJsonObject entry{{"type", "assistant"}, {"timestamp", at.toString(Qt::ISODateWithMs)}, {"message", message}};
    return QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n';
}

// The count of each line as a whole-document JSON reader gives it, to hold the line reader to.
Reader::Turns countedByDocument(const QList<QByteArray>& lines, const QDateTime& since)
{
    Reader::Turns turns;
    const auto count = [](const QJsonObject& usage, const char* key) {
        const QJsonValue value = usage.value(QLatin1String(key));
        return value.isDouble() && std::isfinite(value.toDouble()) ? qint64(std::clamp(value.toDouble(), 0.0, 1.0e15))
                                                                   : 0;
    };
    for (const QByteArray& line : lines) {
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        const QJsonObject message = entry.value("message").toObject();
        const QJsonObject usage = message.value("usage").toObject();
        const auto time = AgentSessionReader::islandDate(entry.value("timestamp").toString());
        if (entry.value("type").toString() != "assistant" || !message.value("usage").isObject() || !time ||
            *time < since)
            continue;
        const qint64 output = count(usage, "output_tokens");
        const Reader::Turn turn{*time, double(output) + double(count(usage, "input_tokens")) +
                                           double(count(usage, "cache_creation_input_tokens")) +
                                           0.1 * double(count(usage, "cache_read_input_tokens"))};
        const QJsonValue id = message.value("id").isString() ? message.value("id") : entry.value("requestId");
        const quint64 key = qHash(id.toString());
        if (!id.isString()) {
            turns.held.append(turn);
        } else if (output > turns.bestOutput.value(key, -1)) {
            turns.bestOutput.insert(key, output);
            if (turns.slot.contains(key)) {
                turns.held[turns.slot.value(key)] = turn;
            } else {
                turns.slot.insert(key, turns.held.size());
                turns.held.append(turn);
            }
        }
    }
    return turns;
}

class UsageLogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        QDir(home.path()).mkpath(".claude/projects/p");
        // 11:00 UTC, today.
        now = QDateTime(QDate::currentDate(), QTime(11, 0), Qt::UTC);
    }
    QString log(const QString& name) const { return home.filePath(".claude/projects/p/" + name); }
    void write(const QString& name, const QByteArray& bytes, std::optional<QDateTime> modified = {}) const
    {
        QFile file(log(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
        file.write(bytes);
        file.close();
        const qint64 at = modified.value_or(now).toSecsSinceEpoch();
        const struct timespec times[2] = {{at, 0}, {at, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(log(name)).constData(), times, 0), 0);
    }
    void writeState(const QByteArray& bytes) const
    {
        QFile file(home.filePath(".claude.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QTemporaryDir home;
    QDateTime now;
};

}  // namespace

TEST_F(UsageLogs, OneReplyFillsItsHourAnchoredBlock)
{
    Reader reader(home.path());
    EXPECT_EQ(reader.read(now), std::nullopt);
    EXPECT_EQ(reader.ceiling5h(), 0);

    const QDateTime at = QDateTime(now.date(), QTime(10, 20), Qt::UTC);
    write("a.jsonl", reply(at, "m1", 1000, 2000, 1000000, 500));
    const auto windows = reader.read(now);
    ASSERT_TRUE(windows);
    const double weight = 1000 + 2000 + 500 + 100000;
    EXPECT_DOUBLE_EQ(windows->fiveHour.fraction, weight / 5000000);
    EXPECT_EQ(windows->fiveHour.resetsAt, QDateTime(now.date(), QTime(15, 0), Qt::UTC));
    EXPECT_EQ(windows->fiveHour.label, ClaudePlanUsage::fiveHourLabel());
    EXPECT_DOUBLE_EQ(windows->weekly.fraction, weight / 60000000);
    EXPECT_EQ(windows->weekly.resetsAt, std::nullopt);

    // Five hours after the block began it no longer counts.
    const auto later = reader.read(QDateTime(now.date(), QTime(15, 0), Qt::UTC));
    EXPECT_EQ(later->fiveHour.fraction, 0);
    EXPECT_EQ(later->fiveHour.resetsAt, std::nullopt);
}

TEST_F(UsageLogs, EachMessageCountsOnceWithItsLargestOutput)
{
    Reader::Turns turns;
    const QDateTime since = now.addDays(-7);
    Reader::parseLine(reply(now, "m", 5), since, turns);
    Reader::parseLine(reply(now, "m", 12), since, turns);
    Reader::parseLine(reply(now, "m", 12, 999), since, turns);  // equal output: the first stays
    Reader::parseLine(reply(now, std::nullopt, 3), since, turns);
    Reader::parseLine(reply(now, std::nullopt, 3), since, turns);
    Reader::parseLine(reply(now.addDays(-8), "old", 50), since, turns);
    Reader::parseLine("{\"type\":\"assistant\",\"usage\":1,\"message\":\"\xC3\x28\"}", since, turns);
    Reader::parseLine(R"({"type":"user","message":{"usage":{}},"x":"assistant"})", since, turns);
    const QList<Reader::Turn> all = turns.ordered();
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].weighted, 12);
    EXPECT_EQ(all[1].weighted, 3);
}

// A log is read a chunk at a time: a reply cut by a chunk's end counts whole, one too long to be
// a reply is skipped to its end, and a last line still being written is read as it stands.
TEST_F(UsageLogs, ALogReadInChunksCountsTheSameReplies)
{
    QByteArray log = reply(now, "first", 1);
    // The next reply starts just before the first chunk ends.
    log += QByteArray(Reader::chunkBytes - log.size() - 40, 'x') + '\n';
    log += reply(now, "across", 2);
    QByteArray huge = reply(now, "huge", 4);
    huge.insert(1, "\"padding\":\"" + QByteArray(AgentSessionReader::maxLineBytes, 'p') + "\",");
    log += huge;
    log += reply(now, "after", 8);
    log += reply(now, "last", 16).chopped(1);

    QBuffer buffer(&log);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    Reader::Turns turns;
    Reader::parseLog(buffer, now.addDays(-7), turns);
    double sum = 0;
    for (const Reader::Turn& turn : turns.ordered()) sum += turn.weighted;
    EXPECT_EQ(sum, 1 + 2 + 8 + 16);

    // Each line on its own gives the same.
    Reader::Turns alone;
    for (const QByteArray& line : log.split('\n')) Reader::parseLine(line, now.addDays(-7), alone);
    EXPECT_EQ(alone.bestOutput.size(), 5);
}

// A line's few members are taken without reading it into a document: whatever way the agent
// writes it (as the logs here, its members in another order, its text escaped) it counts as a
// document reader counts it, and a line no document reader takes counts nothing.
TEST_F(UsageLogs, ALineCountsAsAWholeDocumentReaderCountsIt)
{
    QList<QByteArray> lines;
    for (const char* name :
         {"claude-compacted.jsonl", "claude-subagent/-home-sam-code-lumen/8c2d4f6a-1b3e-4c5d-9e7f-0a1b2c3d4e5f.jsonl",
          "claude-subagent/-home-sam-code-lumen/8c2d4f6a-1b3e-4c5d-9e7f-0a1b2c3d4e5f/subagents/"
          "agent-5e3f1a9c.jsonl"}) {
        QFile file(QStringLiteral(LUMEVA_TEST_DATA "/logs/") + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        lines += file.readAll().split('\n');
    }
    QList<QByteArray> replies;
    for (const QByteArray& line : std::as_const(lines))
        if (line.contains("\"usage\"") && line.contains("\"assistant\"")) replies << line;
    ASSERT_GE(replies.size(), 3);
    // Each way of writing a reply, under ids of its own, so that each counts or not by itself.
    const std::function<QByteArray(QByteArray)> ways[] = {
        [](QByteArray line) { return QJsonDocument::fromJson(line).toJson(QJsonDocument::Compact); },  // name order
        [](QByteArray line) { return line.replace("\"timestamp\":\"2", "\"timestamp\":\"\\u0032"); },
        [](QByteArray line) { return line.replace("\"msg_", "\"\\u006dsg_").replace("\"req_", "\"\\u0072eq_"); },
        [](QByteArray line) { return line.replace("\"output_tokens\":", "\"output_tokens\":-"); },
        [](QByteArray line) {
            return line.replace("\"type\":\"assistant\"", "\"type\":\"user\",\"type\":\"assistant\"");
        },
        [](QByteArray line) {
            return line.replace("\"content\":[", R"("content":[{"type":"assistant","usage":{"output_tokens":9999}},)");
        },
        // No JSON at all: nothing of them counts.
        [](QByteArray line) { return line + " x"; },
        [](QByteArray line) { return line.chopped(1); },
        [](QByteArray line) { return line.left(line.size() / 2); },
        [](QByteArray line) { return line.replace("\"input_tokens\":", "\"input_tokens\":1e999,\"x\":"); },
    };
    for (const QByteArray& reply : std::as_const(replies)) {
        for (size_t way = 0; way < std::size(ways); ++way) {
            const QByteArray tag = QByteArray::number(qulonglong(way)) + '_';
            lines << ways[way](QByteArray(reply).replace("\"msg_", "\"msg_" + tag).replace("\"req_", "\"req_" + tag));
        }
    }
    const QDateTime since(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    Reader::Turns turns;
    for (const QByteArray& line : std::as_const(lines)) Reader::parseLine(line, since, turns);
    const Reader::Turns expected = countedByDocument(lines, since);
    EXPECT_EQ(turns.bestOutput, expected.bestOutput);
    const QList<Reader::Turn> got = turns.ordered();
    const QList<Reader::Turn> want = expected.ordered();
    ASSERT_EQ(got.size(), want.size());
    ASSERT_GE(got.size(), 3);
    for (qsizetype i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].time, want[i].time) << i;
        EXPECT_EQ(got[i].weighted, want[i].weighted) << i;
    }
}

TEST_F(UsageLogs, BlocksAreAnchoredOnWholeHoursAndNeverOverlap)
{
    const QDateTime day(now.date(), QTime(0, 0), Qt::UTC);
    const QList<Reader::Turn> turns = {{day.addSecs(3600 + 600), 1},
                                       {day.addSecs(5 * 3600 + 3599), 2},
                                       {day.addSecs(6 * 3600 + 600), 4},
                                       {day.addSecs(20 * 3600), 8}};
    const auto blocks = Reader::anchoredBlocks(turns, 5);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].start, day.addSecs(3600));
    EXPECT_EQ(blocks[0].used, 3);
    EXPECT_EQ(blocks[1].start, day.addSecs(6 * 3600));
    EXPECT_EQ(blocks[1].used, 4);
    EXPECT_EQ(blocks[2].start, day.addSecs(20 * 3600));
    EXPECT_TRUE(Reader::anchoredBlocks({}, 5).empty());
}

TEST_F(UsageLogs, OldFilesStayShutAndTheWeekFollowsTheStateFile)
{
    write("old.jsonl", reply(now.addDays(-40), "x", 10), now.addDays(-40));
    write("a.jsonl", reply(now.addSecs(-600), "m1", 6000000));
    writeState(R"({"cachedGrowthBookFeatures":{"tengu_saffron_lattice":{"planLimitsEndDate":")" +
               now.addDays(3).toString(Qt::ISODate).toUtf8() + R"("}},"other":1})");
    Reader reader(home.path());
    QFile state(home.filePath(".claude.json"));
    ASSERT_TRUE(state.open(QIODevice::ReadOnly));
    EXPECT_EQ(Reader::planLimitsEndDate(state.readAll()), now.addDays(3));
    const auto windows = reader.read(now);
    ASSERT_TRUE(windows);
    EXPECT_EQ(windows->fiveHour.fraction, 1);  // the record block is its own ceiling
    EXPECT_EQ(windows->weekly.resetsAt, now.addDays(3));
    EXPECT_EQ(reader.filesOpened(), 1);  // a.jsonl once, for the week and the 30 days

    EXPECT_FALSE(reader.hasNews(now.addSecs(300)));
    write("a.jsonl", reply(now.addSecs(-60), "m2", 10), now.addSecs(290));
    EXPECT_TRUE(reader.hasNews(now.addSecs(300)));

    EXPECT_EQ(Reader::planLimitsEndDate(R"({"cachedGrowthBookFeatures":{"tengu_saffron_lattice":7}})"), std::nullopt);
    EXPECT_EQ(Reader::planLimitsEndDate("[]"), std::nullopt);
}

// One read of the logs serves both: the busiest block of the 30 days sets the ceilings, and
// only the week's replies fill the windows, on the read that calibrates and on those after it.
TEST_F(UsageLogs, TheMonthSetsTheCeilingsAndTheWeekFillsTheWindows)
{
    write("a.jsonl", reply(now.addDays(-10), "record", 20000000) + reply(now.addSecs(-600), "m1", 1000000));
    Reader reader(home.path());
    for (const QDateTime& at : {now, now.addSecs(60)}) {
        const auto windows = reader.read(at);
        ASSERT_TRUE(windows);
        EXPECT_EQ(reader.ceiling5h(), 20000000);
        EXPECT_EQ(reader.ceilingWeek(), 20000000);
        EXPECT_DOUBLE_EQ(windows->fiveHour.fraction, 1000000.0 / 20000000);
        EXPECT_DOUBLE_EQ(windows->weekly.fraction, 1000000.0 / 60000000);
    }
    EXPECT_EQ(reader.filesOpened(), 2);  // once for each read

    // A month with no reply in the week gives no estimate.
    Reader quiet(home.path());
    EXPECT_EQ(quiet.read(now.addDays(8)), std::nullopt);
}

TEST_F(UsageLogs, TheServiceRefreshesEveryFiveMinutesAndOnlyWithNews)
{
    VirtualScheduler scheduler;
    scheduler.manualClock().setWallStart(now);
    ClaudeUsageService service(scheduler, home.path(), AgentWorker::Threading::inlined);
    service.start();
    service.start();
    scheduler.runPending();
    EXPECT_EQ(service.lastError(), QStringLiteral("No Claude Code sessions found yet"));
    EXPECT_EQ(scheduler.pendingCount(), 1u);  // one timer

    write("a.jsonl", reply(now.addSecs(-60), "m1", 1000), now.addSecs(10));
    scheduler.advance(ClaudeUsageService::refreshInterval);
    ASSERT_TRUE(service.usage());
    EXPECT_EQ(service.lastError(), std::nullopt);

    // Stopped while a read is out: its answer is dropped.
    service.refresh();
    service.stop();
    scheduler.runPending();
    EXPECT_EQ(service.usage(), std::nullopt);
    EXPECT_FALSE(service.isRunning());

    service.injectPreview();
    service.start();
    scheduler.runPending();
    EXPECT_EQ(service.usage()->windows.first().fraction, 0.54);
}

TEST_F(UsageLogs, TheEstimateComesBackAfterThePreviewAndAfterARestart)
{
    VirtualScheduler scheduler;
    scheduler.manualClock().setWallStart(now);
    write("a.jsonl", reply(now.addSecs(-60), "m1", 1000));
    ClaudeUsageService service(scheduler, home.path(), AgentWorker::Threading::inlined);
    service.start();
    scheduler.runPending();
    ASSERT_TRUE(service.usage());
    const ClaudePlanUsage read = *service.usage();

    // No log changes under the preview, so the reader has nothing new to say when it ends.
    service.injectPreview();
    scheduler.advance(ClaudeUsageService::refreshInterval);
    service.endPreview();
    scheduler.runPending();
    EXPECT_FALSE(service.demoFrozen());
    EXPECT_EQ(service.usage(), read);

    // A read already out when the preview went up is kept for its end.
    write("a.jsonl", reply(now.addSecs(-30), "m2", 2000), now.addSecs(310));
    service.refresh();
    service.injectPreview();
    scheduler.runPending();
    EXPECT_EQ(service.usage()->windows.first().fraction, 0.54);
    service.endPreview();
    ASSERT_TRUE(service.usage());
    EXPECT_GT(service.usage()->windows.first().fraction, read.windows.first().fraction);

    // Off and on again with the logs as they were: the estimate is read afresh.
    service.stop();
    service.start();
    scheduler.runPending();
    ASSERT_TRUE(service.usage());
    EXPECT_EQ(service.lastError(), std::nullopt);

    // Stopped, the end of a preview reads nothing and shows nothing.
    service.stop();
    service.injectPreview();
    service.endPreview();
    EXPECT_EQ(service.usage(), std::nullopt);
    EXPECT_FALSE(service.isFetching());
}
