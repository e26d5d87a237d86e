#include "settings/SettingsBlocks.h"

#include "support/SettingsFixture.h"

#include <QFrame>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(ToggleRowTest, FlipsItsSettingAndFollowsOutsideChanges)
{
    SettingsFixture fixture;
    AppSettings& settings = fixture.settings;
    ToggleRow row(QStringLiteral("Replace system HUD"), std::nullopt, true,
                  bindSetting(settings, &AppSettings::replaceSystemHUD, &AppSettings::setReplaceSystemHUD,
                              &AppSettings::replaceSystemHUDChanged));
    row.resize(400, 44);
    ASSERT_TRUE(settings.replaceSystemHUD());
    EXPECT_TRUE(row.isOn());

    QTest::mouseClick(row.toggle(), Qt::LeftButton);
    EXPECT_FALSE(settings.replaceSystemHUD()) << "a click writes the flipped value";
    EXPECT_FALSE(row.isOn());

    settings.setReplaceSystemHUD(true);
    EXPECT_TRUE(row.isOn()) << "a change made elsewhere redraws the switch";

    row.setEnabled(false);
    QTest::mouseClick(row.toggle(), Qt::LeftButton);
    EXPECT_TRUE(settings.replaceSystemHUD()) << "a disabled row keeps its value";
    EXPECT_TRUE(row.isOn());
}

}  // namespace
