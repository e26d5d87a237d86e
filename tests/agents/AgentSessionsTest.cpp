#include "agents/AgentSessions.h"
#include "foundation/VirtualScheduler.h"
#include "support/NoInotifyInstance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

using State = AgentStatus::State;

namespace {

QByteArray line(const QJsonObject& entry) { return QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n'; }

QByteArray assistant(const QDateTime& at, const QString& id, int output)
{
    return line({{"type", "assistant"},
                 {"timestamp", at.toString(Qt::ISODateWithMs)},
                 {"message", QJsonObject{{"id", id},
                                         {"model", "claude-sonnet-4-20250514"},
                                         {"usage", QJsonObject{{"output_tokens", output}}}}}});
}

class Sessions : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // The virtual wall clock reads the real time, as the files written here do.
        scheduler.manualClock().setWallStart(
            QDateTime::currentDateTimeUtc().addMSecs(-qRound64(scheduler.now() * 1000)));
        QDir(home.path()).mkpath(".claude/projects/p");
    }
    QString log() const { return home.filePath(".claude/projects/p/s.jsonl"); }
    void append(const QByteArray& bytes) const
    {
        QFile file(log());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
        file.write(bytes);
    }
    QDateTime now() const { return scheduler.clock().wallNow(); }
    // Lets inotify's events in and runs what they schedule, until `condition` holds.
    template <typename Condition>
    bool settle(Condition condition)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            scheduler.runPending();
            if (condition()) return true;
        }
        return false;
    }

    QTemporaryDir home;
    VirtualScheduler scheduler;
};

}  // namespace

TEST_F(Sessions, AnAppendPublishesTheSessionAndTheClockMovesItsState)
{
    AgentSessions sessions(scheduler, home.path(), AgentSessions::Threading::inlined);
    sessions.start();
    scheduler.runPending();
    ASSERT_TRUE(sessions.isWatching());
    EXPECT_EQ(sessions.running(), std::nullopt);

    append(line({{"type", "user"},
                 {"timestamp", now().toString(Qt::ISODateWithMs)},
                 {"message", QJsonObject{{"content", "Fix the flaky test"}}}}));
    ASSERT_TRUE(settle([&] { return sessions.running().has_value(); }));
    EXPECT_EQ(sessions.running()->task, QStringLiteral("Fix the flaky test"));
    EXPECT_EQ(sessions.running()->state, State::working);

    append(assistant(now(), "m1", 40));
    ASSERT_TRUE(settle([&] { return sessions.running()->tokens == 40; }));
    EXPECT_EQ(sessions.running()->model, QStringLiteral("Sonnet 4"));

    // No event from here on: the single-shot timer turns working into waiting at 8 s, and
    // waiting into no session at 1200 s; never later.
    scheduler.advance(7.9);
    EXPECT_EQ(sessions.running()->state, State::working);
    scheduler.advance(0.11);
    ASSERT_TRUE(sessions.running());
    EXPECT_EQ(sessions.running()->state, State::waiting);
    scheduler.advance(1200 - 8.01 - 0.1);
    EXPECT_TRUE(sessions.running());
    scheduler.advance(0.12);
    EXPECT_EQ(sessions.running(), std::nullopt);
    // Only the 6-hour edge of the log is left.
    EXPECT_EQ(scheduler.pendingCount(), 1u);
}

TEST_F(Sessions, ANewerCodexSessionWinsAndATieKeepsClaude)
{
    QDir(home.path()).mkpath(".codex/sessions/2026");
    const QDateTime at = now();
    append(assistant(at.addSecs(-10), "m1", 5));
    QFile codex(home.filePath(".codex/sessions/2026/r.jsonl"));
    ASSERT_TRUE(codex.open(QIODevice::WriteOnly));
    codex.write(line({{"type", "event_msg"},
                      {"timestamp", at.addSecs(-5).toString(Qt::ISODate)},
                      {"payload", QJsonObject{{"type", "token_count"}, {"input_tokens", 9}}}}));
    codex.close();
    AgentSessions sessions(scheduler, home.path(), AgentSessions::Threading::inlined);
    sessions.start();
    scheduler.runPending();
    ASSERT_TRUE(sessions.running());
    EXPECT_EQ(sessions.running()->source, AgentSource::codex);
}

TEST_F(Sessions, ATreeThatAppearsLaterIsWatchedToo)
{
    QDir(home.filePath(".claude")).removeRecursively();
    AgentSessions sessions(scheduler, home.path(), AgentSessions::Threading::inlined);
    sessions.start();
    scheduler.runPending();
    EXPECT_EQ(sessions.running(), std::nullopt);
    QDir(home.path()).mkpath(".claude/projects/p");
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        scheduler.runPending();
    }
    append(assistant(now(), "m1", 5));
    EXPECT_TRUE(settle([&] { return sessions.running().has_value(); }));
}

TEST_F(Sessions, WithoutAnInotifyInstanceTheFoldersArePolledSlowlyAndTheLogSaysWhy)
{
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg) warnings << text;
        });
    AgentSessions sessions(scheduler, home.path(), AgentSessions::Threading::inlined);
    {
        NoInotifyInstance none;
        sessions.start();
    }
    qInstallMessageHandler(previous);
    EXPECT_FALSE(sessions.isWatching());
    EXPECT_EQ(warnings.filter("log folders cannot be watched").size(), 1) << warnings.join('\n').toStdString();

    NoInotifyInstance none;
    scheduler.runPending();
    append(assistant(now(), "m1", 5));
    scheduler.advance(AgentSessions::pollInterval - 0.1);
    EXPECT_EQ(sessions.running(), std::nullopt) << "nothing looks before the poll";
    scheduler.advance(0.2);
    EXPECT_TRUE(sessions.running());
    EXPECT_FALSE(sessions.isWatching());
    EXPECT_GE(AgentSessions::pollInterval, 10) << "slowly: a resting app wakes for little";
}

// Each poll tries the watch again: once it is had the polls end, and appends come by the watch.
TEST_F(Sessions, APollThatHasTheWatchEndsThePolls)
{
    AgentSessions sessions(scheduler, home.path(), AgentSessions::Threading::inlined);
    {
        NoInotifyInstance none;
        sessions.start();
    }
    scheduler.runPending();
    ASSERT_FALSE(sessions.isWatching());
    {
        NoInotifyInstance none;
        scheduler.advance(AgentSessions::pollInterval);
    }
    EXPECT_FALSE(sessions.isWatching()) << "no watch to be had yet";

    scheduler.advance(AgentSessions::pollInterval);
    EXPECT_TRUE(sessions.isWatching());
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "no polls once watched";
    append(assistant(now(), "m1", 5));
    // Without the clock moving: no poll finds it.
    EXPECT_TRUE(settle([&] { return sessions.running().has_value(); }));
}

TEST_F(Sessions, RepliesOnTheWorkerComeBackAndStopHaltsTheFollowing)
{
    append(assistant(now(), "m1", 5));
    AgentSessions sessions(scheduler, home.path());
    std::optional<AgentStatus> answer;
    bool answered = false;
    sessions.requestStatus(AgentSource::claude, [&](std::optional<AgentStatus> status) {
        answer = std::move(status);
        answered = true;
    });
    ASSERT_TRUE(settle([&] { return answered; }));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->tokens, 5);

    sessions.start();
    ASSERT_TRUE(settle([&] { return sessions.running().has_value(); }));
    int published = 0;
    QObject::connect(&sessions, &AgentSessions::runningChanged, [&] { ++published; });
    sessions.stop();
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    EXPECT_FALSE(sessions.running()) << "a session nobody follows is not vouched for";
    EXPECT_EQ(published, 1);
}

// A permission request's session whose log is not in the folder named after its `cwd` (a session
// moved, or started elsewhere): the log tree is walked once for the request, not on each turn of
// a log that takes several to read.
TEST_F(Sessions, ARequestedSessionIsLookedForOnceWhateverTheTurnsItsLogTakes)
{
    QByteArray bytes;
    const int entries = AgentSessionReader::turnLines * 2 + 500;
    for (int i = 0; i < entries; ++i) bytes += assistant(now(), QStringLiteral("m%1").arg(i), 1);
    append(bytes);
    AgentSessions sessions(scheduler, home.path(), AgentSessions::Threading::inlined);
    std::optional<AgentStatus> answer;
    sessions.requestClaudeSession("s", QStringLiteral("/home/sam/elsewhere"),
                                  [&](std::optional<AgentStatus> status) { answer = std::move(status); });
    scheduler.runPending();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->tokens, entries) << "read to its end";
    EXPECT_EQ(sessions.reader().treesWalked(), 1);
}

TEST(SessionsWithoutHome, NothingIsReadNorWatched)
{
    VirtualScheduler scheduler;
    AgentSessions sessions(scheduler, QString(), AgentSessions::Threading::inlined);
    sessions.start();
    scheduler.runPending();
    EXPECT_EQ(sessions.running(), std::nullopt);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

// Several agents write at once, one of them junk: the appends of one burst make one read, a log
// holding more than a turn's worth is read on in the turns after, what is published is the newest
// log read to its end, once, and an append to another log makes that one the session.
TEST_F(Sessions, SeveralLogsWrittenAtOnceAreReadInBoundedTurnsAndEndRight)
{
    AgentSessions sessions(scheduler, home.path(), AgentSessions::Threading::inlined);
    sessions.start();
    scheduler.runPending();
    ASSERT_TRUE(sessions.isWatching());
    QList<QString> logs;  // three sessions, then the junk
    for (int i = 0; i < 4; ++i) {
        QDir(home.path()).mkpath(QStringLiteral(".claude/projects/p%1").arg(i));
        logs << home.filePath(QStringLiteral(".claude/projects/p%1/s.jsonl").arg(i));
    }
    const auto appendTo = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
        file.write(bytes);
    };
    // The newest log is the one modified last; dates are set, as quick writes may share one.
    const auto setModified = [](const QString& path, const QDateTime& at) {
        const struct timespec times[2] = {{at.toSecsSinceEpoch(), 0}, {at.toSecsSinceEpoch(), 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    };
    const QByteArray junk(3 * 1024 * 1024, '\x7f');
    // Forty appends to each log with no turn in between: 1.6 MB to each session.
    for (int round = 0; round < 40; ++round) {
        appendTo(logs[3], junk.left(junk.size() / 40));
        for (int i = 0; i < 3; ++i)
            appendTo(logs[i],
                     assistant(now(), QStringLiteral("m%1").arg(round), 10) + QByteArray(40 * 1024, ' ') + '\n');
    }
    for (int i = 0; i < 4; ++i) setModified(logs[i], now().addSecs(i < 3 ? i - 3 : -4));
    int published = 0;
    QObject::connect(&sessions, &AgentSessions::runningChanged, [&] { ++published; });
    ASSERT_TRUE(settle([&] { return scheduler.pendingCount() <= 1 && sessions.running().has_value(); }));
    EXPECT_EQ(sessions.running()->tokens, 40 * 10);
    EXPECT_EQ(sessions.running()->turns, 40);
    EXPECT_EQ(published, 1) << "a log read in part is not published";
    EXPECT_LE(sessions.reader().filesOpened(), 8) << "the appends of one burst make one read, not one each";

    for (int i = 0; i < 3; ++i) {
        const QString prompt = QStringLiteral("Task %1").arg(i);
        appendTo(logs[i], line({{"type", "user"},
                                {"timestamp", now().toString(Qt::ISODateWithMs)},
                                {"message", QJsonObject{{"content", prompt}}}}));
        setModified(logs[i], now().addSecs(i + 1));
        ASSERT_TRUE(settle([&] { return sessions.running()->task == prompt; }));
        EXPECT_EQ(sessions.running()->tokens, 40 * 10) << "every line of the log counts once";
    }
}
