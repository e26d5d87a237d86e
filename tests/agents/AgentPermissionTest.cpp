#include "agents/AgentPermissionService.h"
#include "foundation/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace {

AgentPermissionRequest request(const QString& tool, const QByteArray& inputJson, const QString& id = "r1")
{
    return AgentPermissionRequest{id, {}, {}, tool, QJsonDocument::fromJson(inputJson).object(), {}};
}

TEST(AgentPermissionRequest, ReadsARequestFileOnlyWithAToolName)
{
    const QDateTime at = QDateTime::fromSecsSinceEpoch(1000);
    const auto parsed = AgentPermissionRequest::fromRequestFile(
        "abc", R"({"session_id":"s1","cwd":"/home/u/app","tool_name":"Bash","tool_input":{"command":"ls"},"x":1})", at);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->id, QStringLiteral("abc"));
    EXPECT_EQ(parsed->sessionID, QStringLiteral("s1"));
    EXPECT_EQ(parsed->cwd, QStringLiteral("/home/u/app"));
    EXPECT_EQ(parsed->tool, QStringLiteral("Bash"));
    EXPECT_EQ(parsed->input.value("command").toString(), QStringLiteral("ls"));
    EXPECT_EQ(parsed->receivedAt, at);

    const auto loose =
        AgentPermissionRequest::fromRequestFile("b", R"({"tool_name":"Read","session_id":7,"tool_input":[1]})", at);
    ASSERT_TRUE(loose);
    EXPECT_EQ(loose->sessionID, std::nullopt);
    EXPECT_TRUE(loose->input.isEmpty());

    for (const QByteArray& bad :
         {QByteArray(R"({"tool_name":3})"), QByteArray(R"(["Bash"])"), QByteArray("{not json"), QByteArray()}) {
        EXPECT_EQ(AgentPermissionRequest::fromRequestFile("c", bad, at), std::nullopt) << bad.toStdString();
    }
}

TEST(AgentPermissionRequest, DetailSaysWhatTheToolWillTouch)
{
    const QString long80 = QString(80, u'a');
    struct Case {
        const char* tool;
        QByteArray input;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"Bash", R"({"command":"\n\nnpm test\nnpm run lint","description":"x"})", "npm test"},
        {"Bash", QJsonDocument(QJsonObject{{"command", long80}}).toJson(), QString(71, u'a') + QChar(0x2026)},
        {"Bash", QJsonDocument(QJsonObject{{"command", QString(72, u'b')}}).toJson(), QString(72, u'b')},
        {"Read", R"({"file_path":"/home/u/app/src/main.cpp"})", "main.cpp"},
        {"NotebookEdit", R"({"notebook_path":"/home/u/n/analysis.ipynb"})", "analysis.ipynb"},
        {"Edit", QJsonDocument(QJsonObject{{"file_path", "/x/" + long80}}).toJson(), long80},  // file names are not cut
        {"WebFetch", R"({"url":"https://example.com/docs"})", "https://example.com/docs"},
        {"WebSearch", R"({"query":"qt signals"})", "qt signals"},
        {"Bash", R"({"command":5,"other":"fallback text"})", "fallback text"},
        {"mcp__server__tool", R"({"count":2,"name":"first text"})", "first text"},
        {"Grep", R"({"count":2,"flag":true})", std::nullopt},
        {"Grep", "{}", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool + (" " + c.input.toStdString()));
        EXPECT_EQ(request(QLatin1String(c.tool), c.input).detail(), c.expected);
    }
}

TEST(AgentPermissionRequest, FirstLineCountsUserPerceivedCharacters)
{
    const QString flags = QString::fromUtf16(u"\U0001F1EB\U0001F1F7").repeated(5);  // five flags, ten code points
    EXPECT_EQ(firstLine(flags, 5), flags);
    EXPECT_EQ(firstLine(flags, 4), QString::fromUtf16(u"\U0001F1EB\U0001F1F7").repeated(3) + QChar(0x2026));
    EXPECT_EQ(firstLine(QStringLiteral(""), 72), QString());
}

TEST(AgentPermissionService, DecidingRemovesTheRequestAndStopForgetsAll)
{
    VirtualScheduler scheduler;
    AgentPermissionService service(scheduler);
    service.setPending({request("Bash", "{}", "a"), request("Read", "{}", "b"), request("Bash", "{}", "c")});
    EXPECT_EQ(service.current()->id, QStringLiteral("a"));

    service.decide(request("Bash", "{}", "b"), true);
    ASSERT_EQ(service.pending().size(), 2);
    EXPECT_EQ(service.pending()[1].id, QStringLiteral("c"));

    service.start();
    service.stop();
    EXPECT_TRUE(service.pending().isEmpty());
    EXPECT_EQ(service.current(), std::nullopt);
}

TEST(AgentPermissionService, DecisionDocumentsForTheHook)
{
    EXPECT_EQ(QJsonDocument::fromJson(AgentPermissionService::decisionDocument(true)),
              QJsonDocument::fromJson(R"({"hookSpecificOutput":{"hookEventName":"PermissionRequest",)"
                                      R"("decision":{"behavior":"allow"}}})"));
    EXPECT_EQ(QJsonDocument::fromJson(AgentPermissionService::decisionDocument(false)),
              QJsonDocument::fromJson(
                  R"json({"hookSpecificOutput":{"hookEventName":"PermissionRequest",)json"
                  R"json("decision":{"behavior":"deny","message":"Denied from the notch (Lumeva)"}}})json"));
    EXPECT_FALSE(AgentPermissionService::decisionDocument(true).contains('\n'));
}

}  // namespace
