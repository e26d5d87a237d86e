#include "foundation/VirtualScheduler.h"
#include "updates/UpdateService.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>

namespace {

TEST(UpdateService, VersionComparisonComponentByComponent)
{
    struct Case {
        const char* version;
        const char* than;
        bool newer;
    };
    const Case cases[] = {
        {"1.10", "1.9", true},
        {"1.9", "1.10", false},
        {"1.2.1", "1.2", true},
        {"1.2", "1.2.0", false},
        {"1.2.0", "1.2", false},
        {"2.0-beta", "2.0", false},
        {"2.1-beta", "2.0", false},  // "1-beta" is not a number and counts as 0
        {"1..3", "1.2", true},
        {"0.0.1", "0", true},
        {"+2", "1", true},
        {"-1", "0", false},
        {"1.x", "1.0", false},
        {"99999999999999999999", "1", false},  // out of range counts as 0
        {"", "", false},
        {"5\n", "4", false},  // the whole piece is the number: "5\n" is none and counts as 0
        {"2. 1", "2.0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " vs " + c.than);
        EXPECT_EQ(UpdateService::isVersionNewer(QLatin1String(c.version), QLatin1String(c.than)), c.newer);
    }
}

TEST(UpdateService, FeedObjectsBecomeOffersWithPageFallbacks)
{
    const QUrl site(QStringLiteral("https://lumeva.example/"));
    auto read = [&](const char* json) {
        return UpdateService::Info::fromFeed(QJsonDocument::fromJson(json).object(), site);
    };

    const auto full = read(R"({"version":"2.1","date":"May 4","download":"https://cdn.example/L.dmg",)"
                           R"("changelog":"https://lumeva.example/notes/2.1","force":true})");
    ASSERT_TRUE(full);
    EXPECT_EQ(*full, (UpdateService::Info{"2.1", "May 4", QUrl("https://cdn.example/L.dmg"),
                                          QUrl("https://lumeva.example/notes/2.1")}));

    for (const char* json :
         {R"({"version":"2.1","download":""})", R"({"version":"2.1","download":5})",
          R"({"version":"2.1","download":"not a url"})", R"({"version":"2.1","download":"file:///etc/passwd"})"}) {
        SCOPED_TRACE(json);
        const auto info = read(json);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->date, QString());
        EXPECT_EQ(info->downloadURL, QUrl("https://lumeva.example/download"));
        EXPECT_EQ(info->changelogURL, QUrl("https://lumeva.example/changelog"));
    }
    EXPECT_EQ(read(R"({"version":2.1})"), std::nullopt);
    EXPECT_EQ(read(R"({"date":"May 4"})"), std::nullopt);
}

class UpdateChipTest : public ::testing::Test {
protected:
    static UpdateService::Info offer(const char* version) { return {QLatin1String(version), {}, {}, {}}; }

    QTemporaryDir folder;
    SettingsStore settings{folder.filePath("settings.ini")};
    VirtualScheduler scheduler;
    UpdateService service{scheduler, settings};
};

TEST_F(UpdateChipTest, TheChipShowsOncePerOfferedVersion)
{
    EXPECT_FALSE(service.shouldShowChip());
    service.markChipShown();  // nothing on offer: nothing stored
    EXPECT_FALSE(settings.contains("updateChipShownForVersion"));

    service.setAvailable(offer("1.4"));
    EXPECT_TRUE(service.shouldShowChip());
    service.markChipShown();
    EXPECT_FALSE(service.shouldShowChip());
    service.setAvailable(offer("1.4"));
    EXPECT_FALSE(service.shouldShowChip());

    service.setAvailable(offer("1.5"));
    EXPECT_TRUE(service.shouldShowChip());

    settings.sync();
    QSettings reopened(folder.filePath("settings.ini"), QSettings::IniFormat);
    EXPECT_EQ(reopened.value("updateChipShownForVersion").toString(), QStringLiteral("1.4"));
}

}  // namespace
