#include "onboarding/EmailSignup.h"
#include "onboarding/OnboardingWindowController.h"

#include "foundation/AppSettings.h"
#include "support/AppModelHarness.h"
#include "support/FakeHttpServer.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTest>

namespace {

QString repeated(char c, int count) { return QString(count, QLatin1Char(c)); }

TEST(EmailSignupTest, AddressesFollowTheStrictPattern)
{
    // 64 + 1 + 185 + 4 = 254 characters; one more letter makes 255.
    const QString at254 = repeated('a', 64) + "@" + repeated('b', 185) + ".com";
    ASSERT_EQ(at254.size(), 254);
    const std::pair<QString, bool> cases[] = {
        {"ada@example.org", true},
        {"  Ada.Lovelace@Example.ORG\n", true},
        {"first.last+tag_x%y-z@mail.sub-domain.example.co", true},
        {"a@b.cd", true},
        {at254, true},
        {at254 + "m", false},
        {"ada..l@example.org", false},
        {"ada@example..org", false},
        {"ada l@example.org", false},
        {"ada@example.c", false},
        {"ada@example.c0m", false},
        {"ada@example.1m", false},
        {"ada@example", false},
        {"@example.org", false},
        {"ada@@example.org", false},
        {"ada@b@example.org", false},
        {"ada@.example.org", false},
        {"ada@example.org.", false},
        {QStringLiteral("ada@example.or\u212A"), false},  // the Kelvin sign, no K
        {QStringLiteral("ada@example.or\u017F"), false},  // the long s, no s
        {QStringLiteral("\u00E5da@example.org"), false},
        {"ada@example.org\nbob@example.org", false},
        {"", false},
    };
    for (const auto& [address, valid] : cases) {
        EXPECT_EQ(EmailSignup::isValidAddress(address), valid) << address.toStdString();
    }
}

TEST(EmailSignupTest, OnlyStatus200WithOkTrueIsAccepted)
{
    const std::tuple<int, QByteArray, bool> cases[] = {
        {200, R"({"ok":true})", true},
        {200, R"({"ok":1})", true},
        {200, R"({"ok":1.0,"more":[1,2]})", true},
        {200, R"({"ok":"true"})", false},
        {200, R"({"ok":false})", false},
        {200, R"({"ok":0})", false},
        {200, R"({"ok":2})", false},
        {200, R"({"fine":true})", false},
        {200, R"([{"ok":true}])", false},
        {200, "ok", false},
        {200, "", false},
        {201, R"({"ok":true})", false},
        {500, R"({"ok":true})", false},
    };
    for (const auto& [status, body, accepted] : cases) {
        EXPECT_EQ(EmailSignup::accepted(status, body), accepted) << status << " " << body.toStdString();
    }
}

class SignupFlowTest : public ::testing::Test {
protected:
    SignupFlowTest()
    {
        controller.checkInEmail = [this](const QString& address) { checkIns.push_back(address); };
    }

    // Submits and waits for the sign-up's answer to be applied (or for nothing to happen).
    void submitAndSettle(const QString& text)
    {
        controller.submitEmail(text);
        QTest::qWait(50);
    }

    AppModelHarness h;
    OnboardingWindowController controller{h.model};
    std::vector<QString> checkIns;
};

TEST_F(SignupFlowTest, PostsTheAddressOnceAndRecordsAnAcceptedSignUp)
{
    FakeHttpServer server;
    server.setHandler([](const QByteArray&) { return FakeHttpServer::Response{200, R"({"ok":true})"}; });
    h.settings.setWebServiceBaseURL(server.base().toString() + "/base/");

    controller.submitEmail(QStringLiteral("  Ada@Example.ORG \n"));
    EXPECT_TRUE(h.settings.onboardingEmailProvided()) << "recorded before anything is sent";
    ASSERT_TRUE(server.waitForRequests(1));
    const FakeHttpServer::Request& request = server.requests().at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/base/api/subscribe");
    EXPECT_TRUE(request.head.toLower().contains("content-type: application/json"));
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    EXPECT_EQ(body, (QJsonObject{{"email", "ada@example.org"}, {"source", "app-onboarding"}}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return h.settings.onboardingEmailSubmitted(); }, 5000));
    EXPECT_EQ(checkIns, std::vector<QString>{"ada@example.org"});

    // One sign-up per installation: a later address sends nothing.
    submitAndSettle(QStringLiteral("bob@example.org"));
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(checkIns.size(), 1u);
}

TEST_F(SignupFlowTest, AFailedSignUpIsSilentAndTheCheckInStillGoes)
{
    for (const FakeHttpServer::Response& reply :
         {FakeHttpServer::Response{201, R"({"ok":true})"}, FakeHttpServer::Response{200, R"({"ok":"true"})"},
          FakeHttpServer::Response{200, QByteArray(100 * 1024, ' ') + R"({"ok":true})"}}) {
        h.settings.setOnboardingEmailProvided(false);
        checkIns.clear();
        FakeHttpServer server;
        server.setHandler([reply](const QByteArray&) { return reply; });
        h.settings.setWebServiceBaseURL(server.base().toString());
        controller.submitEmail(QStringLiteral("ada@example.org"));
        ASSERT_TRUE(server.waitForRequests(1));
        QTest::qWait(100);
        EXPECT_FALSE(h.settings.onboardingEmailSubmitted()) << reply.status;
        EXPECT_TRUE(h.settings.onboardingEmailProvided());
        EXPECT_EQ(checkIns, std::vector<QString>{"ada@example.org"});
    }
}

TEST_F(SignupFlowTest, NoUsableBaseSendsNothing)
{
    QTcpServer listener;  // would see any connection attempt
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    const QString port = QString::number(listener.serverPort());
    for (const QString& base :
         {QString(), QStringLiteral("http://example.org:") + port, QStringLiteral("ftp://127.0.0.1:") + port}) {
        h.settings.setOnboardingEmailProvided(false);
        h.settings.setWebServiceBaseURL(base);
        submitAndSettle(QStringLiteral("ada@example.org"));
        EXPECT_FALSE(listener.hasPendingConnections()) << base.toStdString();
        EXPECT_FALSE(h.settings.onboardingEmailSubmitted());
        EXPECT_TRUE(h.settings.onboardingEmailProvided());
    }
    EXPECT_EQ(checkIns.size(), 3u);
}

}  // namespace
