#include "notifications/MirroredAppBanners.h"

#include "platform/fakes/FakeAppBannerSwitches.h"
#include "support/SettingsFixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using Switches = QMap<QString, std::optional<bool>>;

class MirroredAppBannersTest : public ::testing::Test, protected SettingsFixture {
protected:
    MirroredAppBannersTest()
    {
        // WhatsApp clients and a text-message app under GNOME's names, beside apps not mirrored.
        desktop.switches = {{"net-whatsapp-whatsapp", std::nullopt},
                            {"com-rtosta-zapzap", true},
                            {"sm-puri-chatty", false},
                            {"org-gnome-evolution", true},
                            {"firefox", std::nullopt}};
    }

    FakeAppBannerSwitches desktop;
};

TEST_F(MirroredAppBannersTest, TurnsOffOnlyTheMirroredAppsAndPutsBackWhatEachHad)
{
    const Switches before = desktop.switches;
    MirroredAppBanners banners(settings, &desktop);
    EXPECT_EQ(desktop.writes, 0) << "nothing changes before the user asks";

    settings.setHideDesktopBanners(true);
    EXPECT_EQ(desktop.switches, (Switches{{"net-whatsapp-whatsapp", false},
                                          {"com-rtosta-zapzap", false},
                                          {"sm-puri-chatty", false},
                                          {"org-gnome-evolution", true},
                                          {"firefox", std::nullopt}}));

    // An app's switch the user turns back on meanwhile is theirs: the app is not turned off again.
    desktop.switches["com-rtosta-zapzap"] = true;
    desktop.meet("org-gnome-nautilus");
    EXPECT_EQ(desktop.switches["com-rtosta-zapzap"], true);

    settings.setHideDesktopBanners(false);
    Switches expected = before;
    expected["org-gnome-nautilus"] = std::nullopt;
    EXPECT_EQ(desktop.switches, expected) << "each put back, the one that followed the default reset";
    EXPECT_TRUE(settings.desktopBannersBefore().isEmpty());
}

TEST_F(MirroredAppBannersTest, AnAppMetLaterIsTurnedOffAndARestartInBetweenStillPutsItBack)
{
    {
        MirroredAppBanners banners(settings, &desktop);
        settings.setHideDesktopBanners(true);
        desktop.meet("com-ktechpit-whatsie", true);  // its first message came after the switch
        EXPECT_EQ(desktop.switches["com-ktechpit-whatsie"], false);
        settings.defaults().sync();
    }
    // The app ends and starts again with the setting on: nothing is remembered twice.
    AppSettings restarted(std::make_unique<SettingsStore>(dir.filePath("settings.ini")), secrets, loginItem);
    MirroredAppBanners banners(restarted, &desktop);
    restarted.setHideDesktopBanners(false);
    EXPECT_EQ(desktop.switches["com-ktechpit-whatsie"], true);
    EXPECT_EQ(desktop.switches["net-whatsapp-whatsapp"], std::nullopt);
    EXPECT_EQ(desktop.switches["sm-puri-chatty"], false);
}

}  // namespace
