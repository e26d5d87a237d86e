#include "updates/CheckInService.h"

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
        QSettings settings(path(), QSettings::IniFormat);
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
        QSettings settings(path(), QSettings::IniFormat);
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
    QSettings settings(path(), QSettings::IniFormat);
    settings.setValue("checkInDeviceID", "not-an-id");
    CheckInService service(settings);
    EXPECT_TRUE(service.isFirstRun());
    EXPECT_NE(service.deviceID(), QStringLiteral("not-an-id"));
    EXPECT_EQ(settings.value("checkInDeviceID").toString(), service.deviceID());
}

}  // namespace
