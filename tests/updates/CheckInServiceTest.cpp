#include "UpdateTestKit.h"

#include "updates/CheckInService.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QUuid>

namespace {

TEST(CheckInService, LaunchEventsInOrder)
{
    EXPECT_EQ(CheckInService::launchEvents(true, std::nullopt), (QStringList{"install", "launch"}));
    EXPECT_EQ(CheckInService::launchEvents(false, true), QStringList{"launch"});
    EXPECT_EQ(CheckInService::launchEvents(false, false), (QStringList{"crash", "launch"}));
    EXPECT_EQ(CheckInService::launchEvents(false, std::nullopt), QStringList{"launch"});
    EXPECT_EQ(CheckInService::launchEvents(true, false), (QStringList{"install", "crash", "launch"}));
}

TEST(CheckInService, ReportBodyCarriesTheEmailOnlyWhenGiven)
{
    const QJsonObject launch = CheckInService::reportBody("ID", "launch", "1.2", std::nullopt);
    EXPECT_EQ(launch, (QJsonObject{{"device_id", "ID"}, {"event", "launch"}, {"app_version", "1.2"}}));
    EXPECT_EQ(CheckInService::reportBody("ID", "email", "1.2", QStringLiteral("a@b.example")).value("email"),
              QStringLiteral("a@b.example"));
}

class CheckInBookkeepingTest : public ::testing::Test {
protected:
    QString path() const { return folder.filePath("settings.ini"); }
    QTemporaryDir folder;
};

TEST_F(CheckInBookkeepingTest, TheIdentifierIsMadeOnceAndTheCleanExitMarkIsClearedAtLaunch)
{
    QString firstID;
    {
        SettingsStore settings(path());
        CheckInService service(settings);
        EXPECT_TRUE(service.isFirstRun());
        firstID = service.deviceID();
        EXPECT_EQ(firstID.size(), 36);
        EXPECT_EQ(firstID, firstID.toUpper());
        EXPECT_FALSE(QUuid::fromString(firstID).isNull());
        service.appLaunched();
        EXPECT_EQ(settings.value("checkInCleanExit").toBool(), false);
        service.recordCleanExit();
    }
    {
        SettingsStore settings(path());
        CheckInService service(settings);
        EXPECT_FALSE(service.isFirstRun());
        EXPECT_EQ(service.deviceID(), firstID);
        EXPECT_EQ(settings.value("checkInCleanExit").toString(), QStringLiteral("true"));
        service.appLaunched();
        EXPECT_EQ(settings.value("checkInCleanExit").toString(), QStringLiteral("false"));
    }
}

TEST_F(CheckInBookkeepingTest, AStoredIdentifierThatIsNotAUuidIsReplaced)
{
    SettingsStore settings(path());
    settings.setValue("checkInDeviceID", "not-an-id");
    CheckInService service(settings);
    EXPECT_TRUE(service.isFirstRun());
    EXPECT_NE(service.deviceID(), QStringLiteral("not-an-id"));
    EXPECT_EQ(settings.value("checkInDeviceID").toString(), service.deviceID());
}

// The reports as the web service receives them: one POST each, to "/api/app-event".
class CheckInSendingTest : public CheckInBookkeepingTest {
protected:
    // Runs one launch against the server and returns the events it reported, sorted: each is a
    // request of its own, and they may arrive in any order.
    QStringList launch(int count, std::function<void(CheckInService&)> after = nullptr)
    {
        SettingsStore settings(path());
        CheckInService service(settings, {&network, server.base().toString()});
        const qsizetype before = server.requests().size();
        service.appLaunched();
        if (after) after(service);
        EXPECT_TRUE(server.waitForRequests(int(before + count)));
        QTest::qWait(30);
        QStringList events;
        for (qsizetype i = before; i < server.requests().size(); ++i) {
            const auto& request = server.requests()[i];
            EXPECT_EQ(request.method, "POST");
            EXPECT_EQ(request.target, "/api/app-event");
            EXPECT_EQ(request.contentType, "application/json");
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            deviceIDs.insert(body.value("device_id").toString());
            EXPECT_EQ(body.value("app_version").toString(), CheckInService::appVersion());
            events.append(body.value("event").toString());
            if (body.contains("email")) emails.append(body.value("email").toString());
        }
        events.sort();
        return events;
    }

    QNetworkAccessManager network;
    updatetest::RecordingServer server;
    QSet<QString> deviceIDs;
    QStringList emails;
};

TEST_F(CheckInSendingTest, ALaunchReportsInstallCrashAndLaunchAsTheyHappened)
{
    EXPECT_EQ(launch(2), (QStringList{"install", "launch"}));
    {
        SettingsStore settings(path());
        CheckInService(settings).recordCleanExit();  // a clean quit
    }
    EXPECT_EQ(launch(1), QStringList{"launch"});
    // This run was killed: nothing recorded its exit.
    EXPECT_EQ(launch(3, [](CheckInService& service) { service.post("email", QStringLiteral("a@b.example")); }),
              (QStringList{"crash", "email", "launch"}));
    EXPECT_EQ(emails, QStringList{"a@b.example"});
    EXPECT_EQ(deviceIDs.size(), 1) << "one installation, one identifier";
}

TEST_F(CheckInSendingTest, WithoutAUsableAddressNothingIsSent)
{
    for (const QString& base : {QString(), QStringLiteral("http://lumeva.example"), QStringLiteral("not a url")}) {
        SettingsStore settings(path());
        CheckInService service(settings, {&network, base});
        service.appLaunched();
        service.post("email", QStringLiteral("a@b.example"));
    }
    QTest::qWait(50);
    EXPECT_EQ(server.connections(), 0);
}

}  // namespace
