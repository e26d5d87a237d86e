#include "agents/AgentSessionReader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

#include <functional>

using Reader = AgentSessionReader;
using State = AgentStatus::State;

namespace {

const QDateTime t0 = QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);

QString stamp(const QDateTime& at) { return at.toString(Qt::ISODateWithMs); }

QJsonObject json(const QByteArray& text) { return QJsonDocument::fromJson(text).object(); }

QByteArray assistantLine(const QDateTime& at, const QString& id, int output, const QByteArray& extra = "{}")
{
    QJsonObject message{{"id", id},
                        {"model", "claude-opus-4-1-20250805"},
                        {"usage", QJsonObject{{"output_tokens", output}, {"input_tokens", 100}}}};
    const QJsonObject more = json(extra);
    for (auto it = more.begin(); it != more.end(); ++it) message.insert(it.key(), it.value());
    const QJsonObject entry{{"type", "assistant"}, {"timestamp", stamp(at)}, {"message", message}};
    return QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray userLine(const QDateTime& at, const QString& text, const QByteArray& extra = "{}")
{
    QJsonObject entry{{"type", "user"},
                      {"timestamp", stamp(at)},
                      {"cwd", "/home/sam/code/lumen"},
                      {"message", QJsonObject{{"role", "user"}, {"content", text}}}};
    const QJsonObject more = json(extra);
    for (auto it = more.begin(); it != more.end(); ++it) entry.insert(it.key(), it.value());
    return QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n';
}

// A session log as Claude Code or Codex wrote it, from the tests' folder of logs.
QByteArray logFixture(const QString& name)
{
    QFile file(QStringLiteral(LUMEVA_TEST_DATA "/logs/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

Reader::Accumulator claudeAfter(const QByteArray& lines, const QDateTime& now = t0)
{
    Reader::Accumulator acc;
    Reader::consume(lines, AgentSource::claude, acc, now);
    return acc;
}

}  // namespace

// ---- The status ------------------------------------------------------------------------------------

TEST(AgentStatusRules, StateFollowsTheAgeOfTheLastEntry)
{
    struct Case {
        double age;
        bool endedOnAssistant;
        State expected;
    };
    const Case cases[] = {
        {-30, false, State::working}, {0, true, State::working}, {7.9, true, State::working},
        {8, true, State::waiting},    {8, false, State::idle},   {1199, true, State::waiting},
        {1200, true, State::idle},    {5000, true, State::idle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        Reader::Accumulator acc;
        acc.turns = 1;
        acc.lastType = c.endedOnAssistant ? "assistant" : "user";
        acc.lastEventAt = t0;
        const auto status = Reader::buildStatus(AgentSource::claude, acc, t0, t0.addMSecs(qint64(c.age * 1000)));
        ASSERT_TRUE(status);
        EXPECT_EQ(status->state, c.expected);
        EXPECT_EQ(status->endedOnAssistant, c.endedOnAssistant);
    }
}

TEST(AgentStatusRules, NextEdgeIsTheFirstMomentTheStateOrTheLogChangesByTheClock)
{
    Reader::Accumulator acc;
    acc.lastType = "assistant";
    acc.lastEventAt = t0;
    const QDateTime mtime = t0.addSecs(1);
    EXPECT_EQ(Reader::nextStateEdge(acc, mtime, t0.addSecs(2)), t0.addSecs(8));
    EXPECT_EQ(Reader::nextStateEdge(acc, mtime, t0.addSecs(8)), t0.addSecs(1200));
    EXPECT_EQ(Reader::nextStateEdge(acc, mtime, t0.addSecs(1200)), mtime.addSecs(21600));
    acc.lastType = "user";
    EXPECT_EQ(Reader::nextStateEdge(acc, mtime, t0.addSecs(8)), mtime.addSecs(21600));
    EXPECT_EQ(Reader::nextStateEdge(acc, mtime, mtime.addSecs(21600)), std::nullopt);
}

TEST(AgentStatusRules, WhichSummariesAreSessions)
{
    Reader::Accumulator acc;
    EXPECT_FALSE(Reader::buildStatus(AgentSource::claude, acc, t0, t0));
    EXPECT_FALSE(Reader::buildStatus(AgentSource::codex, acc, t0, t0));
    acc.contextTokens = 10;
    EXPECT_FALSE(Reader::buildStatus(AgentSource::claude, acc, t0, t0));
    const auto codex = Reader::buildStatus(AgentSource::codex, acc, t0, t0);
    ASSERT_TRUE(codex);
    EXPECT_EQ(codex->turns, std::nullopt);
    acc.task = "fix it";
    EXPECT_TRUE(Reader::buildStatus(AgentSource::claude, acc, t0, t0));
    acc.turns = 2;
    EXPECT_FALSE(Reader::buildStatus(AgentSource::antigravity, acc, t0, t0));
    // No entry with a readable timestamp: the file's date stands in, and no stretch is known.
    const auto status = Reader::buildStatus(AgentSource::claude, acc, t0.addSecs(-100), t0);
    EXPECT_EQ(status->lastActivity, t0.addSecs(-100));
    EXPECT_EQ(status->startedAt, std::nullopt);
}

TEST(AgentStatusRules, StretchesBreakAfterHalfAnHourAndLateEntriesMoveNothing)
{
    Reader::Accumulator acc;
    Reader::trackStretch(t0, acc);
    Reader::trackStretch(t0.addSecs(1800), acc);
    EXPECT_EQ(acc.stretchStartedAt, t0);
    Reader::trackStretch(t0.addSecs(3601), acc);
    EXPECT_EQ(acc.stretchStartedAt, t0.addSecs(3601));
    Reader::trackStretch(t0.addSecs(10), acc);
    EXPECT_EQ(acc.lastEventAt, t0.addSecs(3601));
    EXPECT_EQ(acc.stretchStartedAt, t0.addSecs(3601));
}

TEST(AgentStatusRules, SamplesGrowWithTheTokensAndKeepTheLatest160)
{
    Reader::Accumulator acc;
    Reader::finishRead(acc, 0, t0);
    EXPECT_EQ(acc.samples.size(), 1);  // the first read always leaves one
    Reader::finishRead(acc, 0, t0.addSecs(1));
    EXPECT_EQ(acc.samples.size(), 1);  // no growth, no sample
    for (int i = 1; i <= 200; ++i) {
        const qint64 before = acc.outputTokens;
        acc.outputTokens += 10;
        Reader::finishRead(acc, before, t0.addSecs(i));
    }
    ASSERT_EQ(acc.samples.size(), Reader::maxSamples);
    EXPECT_EQ(acc.samples.last().total, 2000);
    EXPECT_EQ(acc.samples.first().total, 410);
}

TEST(AgentStatusRules, ContextLimitFollowsTheModelAndTheLargestContextSeen)
{
    Reader::Accumulator acc;
    acc.turns = 1;
    acc.contextTokens = 150000;
    acc.maxContextTokens = 150000;
    acc.model = "claude-opus-4-1[1m]";
    EXPECT_EQ(Reader::buildStatus(AgentSource::claude, acc, t0, t0)->contextLimit, 1000000);
    acc.model = "claude-opus-4-1";
    EXPECT_EQ(Reader::buildStatus(AgentSource::claude, acc, t0, t0)->contextLimit, 200000);
    acc.maxContextTokens = 250000;
    EXPECT_EQ(Reader::buildStatus(AgentSource::claude, acc, t0, t0)->contextLimit, std::nullopt);
    EXPECT_EQ(Reader::buildStatus(AgentSource::claude, acc, t0, t0)->model, QStringLiteral("Opus 4.1"));
}

// ---- Claude Code -----------------------------------------------------------------------------------

TEST(ClaudeLog, OneMessageOnSeveralLinesCountsOnceWithItsLargestOutput)
{
    struct Case {
        const char* name;
        QList<std::pair<std::optional<QString>, int>> entries;  // message key, output tokens
        int turns;
        qint64 tokens;
    };
    const Case cases[] = {
        {"same id", {{"m1", 5}, {"m1", 5}, {"m1", 12}}, 1, 12},
        {"no key", {{std::nullopt, 5}, {std::nullopt, 7}}, 2, 12},
        {"zero first", {{"m1", 0}, {"m1", 4}}, 2, 4},
        {"two messages", {{"m1", 5}, {"m2", 3}, {"m1", 9}}, 2, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reader::Accumulator acc;
        for (const auto& [key, output] : c.entries) {
            QJsonObject message{{"usage", QJsonObject{{"output_tokens", output}}}};
            if (key) message.insert("id", *key);
            Reader::consumeClaude({{"type", "assistant"}, {"message", message}}, acc, t0);
        }
        EXPECT_EQ(acc.turns, c.turns);
        EXPECT_EQ(acc.outputTokens, c.tokens);
    }
}

TEST(ClaudeLog, RequestIdKeysAMessageWithoutId)
{
    Reader::Accumulator acc;
    const QJsonObject message{{"usage", QJsonObject{{"output_tokens", 5}}}};
    Reader::consumeClaude({{"type", "assistant"}, {"requestId", "r1"}, {"message", message}}, acc, t0);
    Reader::consumeClaude({{"type", "assistant"}, {"requestId", "r1"}, {"message", message}}, acc, t0);
    EXPECT_EQ(acc.turns, 1);
    EXPECT_EQ(acc.outputTokens, 5);
}

TEST(ClaudeLog, ContextIsTheSumOfInputAndCacheCounts)
{
    Reader::Accumulator acc;
    Reader::consumeClaude(json(R"({"type":"assistant","message":{"usage":{"input_tokens":10,
        "cache_read_input_tokens":200,"cache_creation_input_tokens":3000}}})"),
                          acc, t0);
    EXPECT_EQ(acc.contextTokens, 3210);
    Reader::consumeClaude(json(R"({"type":"assistant","message":{"usage":{"output_tokens":3}}})"), acc, t0);
    EXPECT_EQ(acc.contextTokens, 3210);
}

TEST(ClaudeLog, ToolCallsStayPendingUntilEveryResultArrives)
{
    Reader::Accumulator acc;
    Reader::consumeClaude(json(R"({"type":"assistant","timestamp":"2026-03-02T10:00:05.250Z","message":{"id":"m",
        "content":[{"type":"tool_use","id":"a","name":"Read","input":{"file_path":"/src/main.cpp"}},
                   {"type":"tool_use","id":"b","name":"Bash","input":{"command":"make -j4"}}]}})"),
                          acc, t0);
    ASSERT_TRUE(acc.activity);
    EXPECT_EQ(acc.activity->tool, QStringLiteral("Bash"));
    EXPECT_EQ(acc.activity->detail, QStringLiteral("make -j4"));
    EXPECT_EQ(acc.activity->at, t0.addMSecs(5250));
    EXPECT_TRUE(acc.activity->pending);
    EXPECT_EQ(acc.pendingToolIDs, (QSet<QString>{"a", "b"}));

    const char* resultA = R"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":"a"}]}})";
    Reader::consumeClaude(json(resultA), acc, t0);
    EXPECT_TRUE(acc.activity->pending);
    EXPECT_EQ(acc.lastType, QStringLiteral("user"));
    EXPECT_EQ(acc.task, std::nullopt);  // tool results are no prompt
    Reader::consumeClaude(json(R"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":"b"}]}})"),
                          acc, t0);
    EXPECT_FALSE(acc.activity->pending);

    // A call without an id clears at the next list of blocks, with nothing else outstanding.
    Reader::consumeClaude(
        json(
            R"({"type":"assistant","message":{"content":[{"type":"tool_use","name":"Grep","input":{"pattern":"x"}}]}})"),
        acc, t0.addSecs(9));
    EXPECT_TRUE(acc.activity->pending);
    EXPECT_EQ(acc.activity->at, t0.addSecs(9));  // no timestamp: the time of reading
    Reader::consumeClaude(json(R"({"type":"user","message":{"content":[{"type":"text","text":"ok"}]}})"), acc, t0);
    EXPECT_FALSE(acc.activity->pending);
}

TEST(ClaudeLog, PromptsTitlesAndPlaces)
{
    Reader::Accumulator acc;
    Reader::consumeClaude(json(R"({"type":"summary","cwd":"/home/sam/code/lumen","gitBranch":"main",
        "timestamp":"2026-03-02T10:00:00Z"})"),
                          acc, t0);
    EXPECT_EQ(acc.project, QStringLiteral("lumen"));
    EXPECT_EQ(acc.lastEventAt, t0);
    Reader::consumeClaude(json(R"({"type":"user","cwd":"/elsewhere","gitBranch":"fix",
        "message":{"content":"  Make the build green\nand then lunch  "}})"),
                          acc, t0);
    EXPECT_EQ(acc.task, QStringLiteral("Make the build green"));
    EXPECT_EQ(acc.cwd, QStringLiteral("/home/sam/code/lumen"));
    EXPECT_EQ(acc.branch, QStringLiteral("fix"));
    Reader::consumeClaude(json(R"({"type":"user","message":{"content":"[Request interrupted by user]"}})"), acc, t0);
    Reader::consumeClaude(json(R"({"type":"user","message":{"content":"<command-name>/clear</command-name>"}})"), acc,
                          t0);
    EXPECT_EQ(acc.task, QStringLiteral("Make the build green"));
    Reader::consumeClaude({{"type", "user"}, {"message", QJsonObject{{"content", QString(200, u'x')}}}}, acc, t0);
    EXPECT_EQ(acc.task->size(), 120);

    Reader::consumeClaude(json(R"({"type":"custom-title","customTitle":"Blog writer"})"), acc, t0);
    Reader::consumeClaude(json(R"({"type":"last-prompt","lastPrompt":"ship it"})"), acc, t0);
    acc.turns = 1;
    auto status = Reader::buildStatus(AgentSource::claude, acc, t0, t0);
    EXPECT_EQ(status->title, QStringLiteral("Blog writer"));
    EXPECT_EQ(status->task, QStringLiteral("ship it"));
    Reader::consumeClaude(json(R"({"type":"last-prompt","lastPrompt":"  "})"), acc, t0);
    status = Reader::buildStatus(AgentSource::claude, acc, t0, t0);
    EXPECT_EQ(status->task, QString(120, u'x'));
}

// After /compact the log goes on with the summary Claude Code wrote for itself, as a user
// entry: the task stays what the person asked.
TEST(ClaudeLog, ACompactedSessionKeepsThePersonsTask)
{
    Reader::Accumulator acc = claudeAfter(logFixture("claude-compacted.jsonl"));
    const auto status = Reader::buildStatus(AgentSource::claude, acc, t0, t0);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->task, QStringLiteral("Make the settings page remember its scroll position"));
    EXPECT_EQ(status->model, QStringLiteral("Sonnet 4.5"));
    EXPECT_EQ(status->contextTokens, 8130) << "the context after compaction";
    EXPECT_EQ(status->turns, 2);
    // The same summary without its mark, as a version that did not set it writes it.
    Reader::consumeClaude(json(R"({"type":"user","message":{"role":"user","content":"This session is being continued )"
                               R"(from a previous conversation that ran out of context. The conversation is..."}})"),
                          acc, t0);
    EXPECT_EQ(acc.task, QStringLiteral("Make the settings page remember its scroll position"));
}

TEST(ClaudeLog, HumanPrompts)
{
    for (const char* no : {"", "  ", "[Image #1]", "<system-reminder>x", "<local-command-stdout>", "Caveat: the",
                           "<tool_use_error>", "<task-notification>", "<ci-monitor>"})
        EXPECT_FALSE(Reader::isHumanPrompt(QString::fromUtf8(no))) << no;
    for (const char* yes : {"fix the tests", " [image] lower case", "caveat: lower"})
        EXPECT_TRUE(Reader::isHumanPrompt(QString::fromUtf8(yes))) << yes;
}

TEST(ClaudeLog, ToolDetails)
{
    struct Case {
        const char* tool;
        const char* input;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"Bash", R"({"description":"Run the tests","command":"ctest"})", "Run the tests"},
        {"Bash", R"({"description":"","command":"cd /work/app && npm test"})", "npm test"},
        {"Bash", R"({"command":"cd \"/my dir\"&&make"})", "make"},
        {"Bash", R"({"command":"\n\n  git status  \nsecond"})", "git status"},
        {"Bash", R"({"command":"echo 0123456789012345678901234567890123456789XYZ"})",
         "echo 01234567890123456789012345678901234"},
        {"Bash", R"({"command":"cd /x && "})", std::nullopt},
        {"Bash", R"({})", std::nullopt},
        {"Read", R"({"file_path":"/home/sam/src/main.cpp"})", "main.cpp"},
        {"Edit", R"({"file_path":"notes.md"})", "notes.md"},
        {"Write", R"({"path":"x"})", std::nullopt},
        {"Grep", R"({"pattern":"TODO"})", "TODO"},
        {"WebFetch", R"({"url":"https://docs.example.org/a?b"})", "docs.example.org"},
        {"WebFetch", R"({"url":"not a url"})", std::nullopt},
        {"WebSearch", R"({"query":"qt inotify"})", "qt inotify"},
        {"Agent", R"({"description":""})", ""},
        {"Task", R"({"description":"Search the calendar tests","prompt":"Look for clocks","subagent_type":"Explore"})",
         "Search the calendar tests"},
        {"Skill", R"({"skill":"pdf"})", "pdf"},
        {"mcp__github__create_issue", R"({})", "create_issue"},
        {"TodoWrite", R"({"todos":"x"})", std::nullopt},
        {"Bash", R"({"command":7})", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.input);
        EXPECT_EQ(Reader::toolDetail(QString::fromUtf8(c.tool), json(c.input)), c.expected);
    }
}

// ---- Codex -------------------------------------------------------------------------------------------

TEST(CodexLog, TotalsContextRatesAndMessages)
{
    Reader::Accumulator acc;
    const auto apply = [&](const char* line) { Reader::consumeCodex(json(line), acc); };
    apply(R"({"type":"session_meta","timestamp":"2026-03-02T10:00:00.5Z","payload":{"cwd":"/w/api"}})");
    apply(R"({"type":"turn_context","payload":{"model":"gpt-5-codex"}})");
    EXPECT_FALSE(Reader::buildStatus(AgentSource::codex, acc, t0, t0));
    apply(R"({"type":"event_msg","payload":{"type":"token_count","info":{"total_token_usage":{"total_tokens":1500},
        "last_token_usage":{"input_tokens":900,"cached_input_tokens":100},"model_context_window":272000},
        "rate_limits":{"primary":{"used_percent":12.5,"window_minutes":300,"resets_at":1772450000},
        "secondary":{"used_percent":40,"window_minutes":10080.5,"resets_at":0}}}})");
    EXPECT_EQ(acc.project, QStringLiteral("api"));
    EXPECT_EQ(acc.outputTokens, 1500);
    EXPECT_EQ(acc.contextTokens, 900) << "the cached input is counted in the input";
    EXPECT_EQ(acc.contextWindow, 272000);
    ASSERT_TRUE(acc.ratePrimary && acc.rateSecondary);
    EXPECT_EQ(acc.ratePrimary->usedPercent, 12.5);
    EXPECT_EQ(acc.ratePrimary->windowMinutes, 300);
    EXPECT_EQ(acc.ratePrimary->resetsAt, QDateTime::fromSecsSinceEpoch(1772450000, Qt::UTC));
    EXPECT_EQ(acc.rateSecondary->windowMinutes, std::nullopt);
    EXPECT_EQ(acc.rateSecondary->resetsAt, std::nullopt);

    // Usage straight in the payload; a window without its share keeps the old one; "info"'s
    // limits only count without the payload's own.
    apply(R"({"type":"event_msg","payload":{"type":"token_count","input_tokens":30,"output_tokens":12,
        "rate_limits":{"primary":{"window_minutes":60}},"info_x":1}})");
    EXPECT_EQ(acc.outputTokens, 42);
    EXPECT_EQ(acc.ratePrimary->usedPercent, 12.5);
    apply(R"({"type":"event_msg","payload":{"type":"token_count","info":{"last_token_usage":{"input_tokens":0,
        "total_tokens":0},"rate_limits":{"primary":{"used_percent":99}}},"rate_limits":{}}})");
    EXPECT_EQ(acc.outputTokens, 0);
    EXPECT_EQ(acc.contextTokens, 900);
    EXPECT_EQ(acc.ratePrimary->usedPercent, 12.5);

    apply(R"({"type":"response_item","payload":{"type":"message","role":"user",
        "content":[{"type":"input_text","text":"<environment>"},{"type":"input_text","text":"real"}]}})");
    EXPECT_EQ(acc.task, std::nullopt);
    apply(R"({"type":"response_item","payload":{"type":"message","role":"user","content":[{"text":"Add paging"}]}})");
    apply(R"({"type":"response_item","payload":{"type":"message","role":"assistant","content":[]}})");
    apply(R"({"type":"response_item","payload":{"type":"message","role":"assistant","content":[]}})");
    apply(R"({"type":"session_meta","payload":{"cwd":"/w/other"}})");
    EXPECT_EQ(acc.task, QStringLiteral("Add paging"));
    EXPECT_EQ(acc.turns, 2);
    EXPECT_EQ(acc.project, QStringLiteral("api"));

    auto status = Reader::buildStatus(AgentSource::codex, acc, t0, t0.addSecs(9));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->model, QStringLiteral("GPT-5"));
    EXPECT_EQ(status->contextLimit, 272000);
    EXPECT_EQ(status->tokens, std::nullopt);
    EXPECT_EQ(status->state, State::waiting);
    EXPECT_EQ(status->activity, std::nullopt);
    apply(R"({"type":"response_item","payload":{"type":"message"}})");
    EXPECT_EQ(acc.lastType, QStringLiteral("message"));
}

// A rollout as Codex writes it: the cached input is a part of the input, not more of it.
TEST(CodexLog, ARolloutAsCodexWritesIt)
{
    Reader::Accumulator acc;
    Reader::consume(logFixture("codex-rollout.jsonl"), AgentSource::codex, acc, t0);
    const auto status = Reader::buildStatus(AgentSource::codex, acc, t0, t0.addSecs(120));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->project, QStringLiteral("api"));
    EXPECT_EQ(status->task, QStringLiteral("Add paging to the list endpoint"));
    EXPECT_EQ(status->model, QStringLiteral("GPT-5"));
    EXPECT_EQ(status->turns, 1);
    EXPECT_EQ(status->tokens, 231100);
    EXPECT_EQ(status->contextTokens, 114240);
    EXPECT_EQ(status->contextLimit, 272000);
    EXPECT_EQ(qRound(100.0 * *status->contextTokens / *status->contextLimit), 42);
    ASSERT_TRUE(status->ratePrimary);
    EXPECT_EQ(status->ratePrimary->usedPercent, 5.0);

    // A later model of the family is labelled by its family and version alone.
    Reader::Accumulator later;
    Reader::consume(logFixture("codex-rollout.jsonl").replace("\"gpt-5-codex\"", "\"gpt-5.3-codex\""),
                    AgentSource::codex, later, t0);
    EXPECT_EQ(Reader::buildStatus(AgentSource::codex, later, t0, t0.addSecs(120))->model, QStringLiteral("GPT-5.3"));
}

TEST(SessionLines, TimestampsNeedAZone)
{
    EXPECT_EQ(Reader::islandDate("2026-03-02T10:00:00Z"), t0);
    EXPECT_EQ(Reader::islandDate("2026-03-02T11:00:00.000+01:00"), t0);
    EXPECT_EQ(Reader::islandDate("2026-03-02T10:00:00"), std::nullopt);
    EXPECT_EQ(Reader::islandDate("yesterday"), std::nullopt);
}

TEST(SessionLines, ABadLineCostsOnlyItself)
{
    QByteArray bytes = userLine(t0, "first");
    bytes += "{\"type\":\"user\",\"message\":{\"content\":\"bad \xC3\x28 byte\"}}\n";
    bytes += "not json\n[1,2]\n\n";
    bytes += assistantLine(t0.addSecs(1), "m1", 7);
    const Reader::Accumulator acc = claudeAfter(bytes);
    EXPECT_EQ(acc.task, QStringLiteral("first"));
    EXPECT_EQ(acc.turns, 1);
    EXPECT_EQ(acc.outputTokens, 7);
}

// ---- Files ---------------------------------------------------------------------------------------------

namespace {

class SessionFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        now = QDateTime::currentDateTimeUtc();
        QDir(home.path()).mkpath(".claude/projects/-home-sam-lumen");
        QDir(home.path()).mkpath(".codex/sessions/2026/03/02");
    }
    QString claudeLog(const QString& name) const { return home.filePath(".claude/projects/-home-sam-lumen/" + name); }
    QString codexLog(const QString& name) const { return home.filePath(".codex/sessions/2026/03/02/" + name); }
    static void write(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::Append)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | mode));
        file.write(bytes);
    }
    static void setModified(const QString& path, const QDateTime& at)
    {
        const struct timespec times[2] = {{at.toSecsSinceEpoch(), 0}, {at.toSecsSinceEpoch(), 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }

    QTemporaryDir home;
    QDateTime now;
};

}  // namespace

TEST_F(SessionFiles, HalfLinesWaitForTheirNewline)
{
    Reader reader(home.path());
    const QString log = claudeLog("a.jsonl");
    const QByteArray line = userLine(now, "build it");
    write(log, line.left(20));
    EXPECT_FALSE(reader.status(AgentSource::claude, now).status);
    write(log, line.mid(20) + assistantLine(now, "m1", 5).left(30));
    setModified(log, now.addSecs(1));
    auto status = reader.status(AgentSource::claude, now).status;
    ASSERT_TRUE(status);
    EXPECT_EQ(status->task, QStringLiteral("build it"));
    EXPECT_EQ(status->turns, std::nullopt);
    write(log, assistantLine(now, "m1", 5).mid(30));
    setModified(log, now.addSecs(2));
    status = reader.status(AgentSource::claude, now).status;
    EXPECT_EQ(status->turns, 1);
    EXPECT_EQ(status->tokens, 5);
    EXPECT_EQ(status->samples.size(), 2);
}

// A read takes up to a turn's worth of a log, but what a log keeps until its next read is only
// its line in progress: a few small logs must not hold a megabyte each.
TEST_F(SessionFiles, BetweenReadsALogKeepsOnlyItsLineInProgress)
{
    Reader reader(home.path());
    const QString log = claudeLog("a.jsonl");
    const QByteArray reply = assistantLine(now, "m1", 5);
    write(log, userLine(now, "build it") + reply.left(30));
    ASSERT_TRUE(reader.status(AgentSource::claude, now).status);
    EXPECT_LE(reader.bytesKept(), 1024) << "the half line";

    // A line longer than a turn's read, then the lines after it.
    const QByteArray big = assistantLine(
        now, "m2", 7, R"({"content":[{"type":"text","text":")" + QByteArray(1536 * 1024, 'x') + R"("}]})");
    write(log, reply.mid(30) + big + assistantLine(now, "m3", 1));
    setModified(log, now.addSecs(1));
    Reader::Reading reading;
    for (int turn = 0; turn == 0 || reading.unfinished; ++turn) {
        ASSERT_LT(turn, 10);
        reading = reader.status(AgentSource::claude, now, false);
    }
    ASSERT_TRUE(reading.status);
    EXPECT_EQ(reading.status->turns, 3);
    EXPECT_LE(reader.bytesKept(), 1024) << "every line parsed";
}

TEST_F(SessionFiles, TheNewestLogYoungerThanSixHoursAndNotOfTheSDK)
{
    Reader reader(home.path());
    write(claudeLog("old.jsonl"), userLine(now, "old"));
    setModified(claudeLog("old.jsonl"), now.addSecs(-21600));
    EXPECT_FALSE(reader.status(AgentSource::claude, now).status);
    setModified(claudeLog("old.jsonl"), now.addSecs(-21599));
    EXPECT_EQ(reader.status(AgentSource::claude, now).status->task, QStringLiteral("old"));

    write(claudeLog("sdk.jsonl"), userLine(now, "robot", R"({"entrypoint":"sdk-ts"})"));
    write(claudeLog("sdk2.jsonl"), userLine(now, "robot", R"({"entrypoint":"cli","promptSource":"sdk"})"));
    write(claudeLog("UPPER.JSONL"), userLine(now, "upper"));
    QDir(home.path()).mkpath(".claude/projects/.hidden");
    write(home.filePath(".claude/projects/.hidden/h.jsonl"), userLine(now, "hidden"));
    EXPECT_EQ(reader.status(AgentSource::claude, now).status->task, QStringLiteral("old"));

    write(claudeLog("desk.jsonl"), userLine(now, "desktop", R"({"entrypoint":"claude-desktop","promptSource":"sdk"})"));
    setModified(claudeLog("desk.jsonl"), now.addSecs(5));
    const auto reading = reader.status(AgentSource::claude, now);
    EXPECT_EQ(reading.status->task, QStringLiteral("desktop"));
    EXPECT_EQ(reading.logPath, claudeLog("desk.jsonl"));
    EXPECT_FALSE(reader.status(AgentSource::antigravity, now).status);
}

TEST_F(SessionFiles, ACutOrReplacedLogIsReadAgainFromTheStart)
{
    Reader reader(home.path());
    const QString log = codexLog("rollout.jsonl");
    const QByteArray report =
        R"({"type":"event_msg","payload":{"type":"token_count","info":{"total_token_usage":{"total_tokens":900}}}})"
        "\n";
    write(log, report + report + report);
    EXPECT_EQ(reader.status(AgentSource::codex, now).status->tokens, 900);

    write(log,
          R"({"type":"event_msg","payload":{"type":"token_count","input_tokens":7}})"
          "\n",
          QIODevice::Truncate);
    setModified(log, now.addSecs(3));
    EXPECT_EQ(reader.status(AgentSource::codex, now).status->tokens, 7);

    // Replaced by another file of the same name that is longer than what was read.
    const QString replacement = codexLog("new.tmp");
    write(replacement, R"({"type":"turn_context","payload":{"model":"gpt-5"}})"
                       "\n" +
                           report + report + report);
    ASSERT_TRUE(QFile::remove(log));
    ASSERT_TRUE(QFile::rename(replacement, log));
    setModified(log, now.addSecs(4));
    const auto status = reader.status(AgentSource::codex, now).status;
    EXPECT_EQ(status->model, QStringLiteral("GPT-5"));
    EXPECT_EQ(status->tokens, 900);
}

TEST_F(SessionFiles, AnUnchangedLogIsNotOpenedAndItsStateFollowsTheClock)
{
    Reader reader(home.path());
    const QString log = claudeLog("a.jsonl");
    write(log, userLine(now, "go") + assistantLine(now, "m", 3));
    EXPECT_EQ(reader.status(AgentSource::claude, now).status->state, State::working);
    const int opened = reader.filesOpened();
    EXPECT_EQ(reader.status(AgentSource::claude, now.addSecs(9)).status->state, State::waiting);
    EXPECT_EQ(reader.status(AgentSource::claude, now.addSecs(1300), false).status->state, State::idle);
    EXPECT_EQ(reader.filesOpened(), opened);
}

// A subagent writes its own log below its session's folder; the session is still the one the
// person started, and the subagent is no session of its own.
TEST_F(SessionFiles, ASubagentsLogIsNoSessionOfItsOwn)
{
    const QString projects = home.filePath(".claude/projects");
    const QString source = QStringLiteral(LUMEVA_TEST_DATA "/logs/claude-subagent");
    const QString session = "-home-sam-code-lumen/8c2d4f6a-1b3e-4c5d-9e7f-0a1b2c3d4e5f";
    const QString main = projects + "/" + session + ".jsonl";
    const QString subagent = projects + "/" + session + "/subagents/agent-5e3f1a9c.jsonl";
    ASSERT_TRUE(QDir().mkpath(projects + "/" + session + "/subagents"));
    ASSERT_TRUE(QFile::copy(source + "/" + session + ".jsonl", main));
    ASSERT_TRUE(QFile::copy(source + "/" + session + "/subagents/agent-5e3f1a9c.jsonl", subagent));
    setModified(main, now.addSecs(-60));
    setModified(subagent, now.addSecs(-2));

    Reader reader(home.path());
    const auto reading = reader.status(AgentSource::claude, now);
    ASSERT_TRUE(reading.status);
    EXPECT_EQ(reading.logPath, main);
    EXPECT_EQ(reading.status->task, QStringLiteral("Find out why the calendar test is flaky"));
    EXPECT_EQ(reading.status->model, QStringLiteral("Opus 4.1"));
    ASSERT_TRUE(reading.status->activity);
    EXPECT_EQ(reading.status->activity->tool, QStringLiteral("Task"));
    EXPECT_EQ(reading.status->activity->detail, QStringLiteral("Search the calendar tests"));

    // A sidechain log elsewhere in the tree is no session either; without its session, nothing is.
    ASSERT_TRUE(QFile::rename(subagent, projects + "/-home-sam-code-lumen/agent-5e3f1a9c.jsonl"));
    setModified(main, now.addSecs(-21600));
    Reader fresh(home.path());
    EXPECT_FALSE(fresh.status(AgentSource::claude, now).status);
}

// A log growing faster than one turn reads: each read takes at most a turn's worth of bytes and
// lines, says the log holds more, and the turns after go on from where it stopped, while the
// writer keeps appending, until every line has counted once.
// A session of 50,000 lines: its first read takes the task from the beginning (none is in its
// end) and the rest from the end, and reads little more than those.
TEST_F(SessionFiles, ALongLogIsReadFromItsEnd)
{
    const QString log = claudeLog("long.jsonl");
    QByteArray bytes = userLine(now.addSecs(-3600), "the long task");
    for (int i = 0; i < 50000; ++i)
        bytes += assistantLine(now.addSecs(-3600 + i / 20), QStringLiteral("m%1").arg(i), 3,
                               R"({"content":[{"type":"text","text":")" + QByteArray(400, 'x') + R"("}]})");
    ASSERT_GT(bytes.size(), 8 * Reader::readLimit);
    write(log, bytes, QIODevice::Truncate);

    Reader reader(home.path());
    Reader::Reading reading;
    for (int turn = 0; turn == 0 || reading.unfinished; ++turn) {
        ASSERT_LT(turn, 10);
        reading = reader.status(AgentSource::claude, now, false);
    }
    ASSERT_TRUE(reading.status);
    EXPECT_EQ(reading.status->task, QStringLiteral("the long task"));
    EXPECT_LE(reader.bytesRead(), Reader::interactivityProbe + Reader::headBytes + Reader::readLimit);
    // Its totals count from where the reading began.
    ASSERT_TRUE(reading.status->turns);
    EXPECT_GT(*reading.status->turns, 0);
    EXPECT_LT(*reading.status->turns, 50000 * (Reader::readLimit + Reader::headBytes) / bytes.size() + 2);
}

TEST_F(SessionFiles, AFloodIsReadATurnAtATimeAndNothingIsLost)
{
    // A reply with a tool result of `size` bytes, as Claude Code logs a file it read.
    const auto reply = [&](int serial, int size) {
        return assistantLine(now, QStringLiteral("m%1").arg(serial), 1,
                             R"({"content":[{"type":"text","text":")" + QByteArray(size, 'x') + R"("}]})");
    };
    // Binary without a line end: every byte but '\n', over and over.
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        if (b != '\n') bytes += char(b);
    const QByteArray junk = bytes.repeated(int((Reader::maxLineBytes + 3 * 1024 * 1024) / bytes.size()));
    struct Case {
        const char* name;
        std::function<QByteArray(int round)> round;  // appended before each read
        int rounds;
        int replies;  // the replies written in all
    };
    const Case cases[] = {
        {"many short lines",
         [&](int r) {
             QByteArray bytes;
             for (int i = 0; i < 3000; ++i) bytes += reply(r * 3000 + i, 10);
             return bytes;
         },
         2, 6000},
        {"big lines", [&](int r) { return reply(2 * r, 700 * 1024) + reply(2 * r + 1, 700 * 1024); }, 3, 6},
        // Lines longer than any line of a session, even one that parses, are skipped.
        {"junk lines",
         [&](int r) {
             if (r == 0) return junk.left(junk.size() / 2);
             return junk.mid(junk.size() / 2) + '\n' + reply(9, int(Reader::maxLineBytes)) + reply(0, 10) +
                    reply(1, 10);
         },
         2, 2},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const QString log = claudeLog(QStringLiteral("flood.jsonl"));
        write(log, userLine(now, "flood"), QIODevice::Truncate);
        Reader reader(home.path());
        int turns = 0;
        Reader::Reading reading;
        for (int round = 0; round < test.rounds || reading.unfinished; ++round, ++turns) {
            if (round < test.rounds) write(log, test.round(round));
            const qint64 before = reader.bytesRead();
            reading = reader.status(AgentSource::claude, now, false);
            ASSERT_LE(reader.bytesRead() - before, Reader::turnBytes);
            ASSERT_LT(turns, 100);
        }
        ASSERT_TRUE(reading.status);
        EXPECT_EQ(reading.status->turns, test.replies);
        EXPECT_EQ(reading.status->tokens, test.replies);
        EXPECT_EQ(reading.status->task, QStringLiteral("flood"));
        EXPECT_GT(turns, test.rounds) << "the flood takes turns of its own";
        ASSERT_TRUE(QFile::remove(log));
    }
}
