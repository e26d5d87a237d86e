#include "settings/SettingsWindow.h"

#include "support/AppModelHarness.h"

#include <gtest/gtest.h>

namespace {

class SettingsWindowTest : public ::testing::Test {
protected:
    AppModelHarness harness;
    AppModel& model = harness.model;
    SettingsWindow window{model};
};

TEST_F(SettingsWindowTest, TakesThePendingPageWhenShown)
{
    EXPECT_EQ(window.windowTitle(), "Lumeva Settings");
    model.setPendingSettingsPage(QStringLiteral("tray"));
    EXPECT_EQ(model.pendingSettingsPage(), QStringLiteral("tray")) << "a hidden window leaves the page pending";
    EXPECT_EQ(window.selection(), SettingsPage::general);

    window.show();
    EXPECT_EQ(window.selection(), SettingsPage::tray);
    EXPECT_EQ(model.pendingSettingsPage(), std::nullopt);
}

TEST_F(SettingsWindowTest, FollowsLaterPagesAndDropsUnknownNames)
{
    window.show();
    model.setPendingSettingsPage(QStringLiteral("sound"));
    EXPECT_EQ(window.selection(), SettingsPage::systemHUD);
    EXPECT_EQ(model.pendingSettingsPage(), std::nullopt);

    model.setPendingSettingsPage(QStringLiteral("download"));
    EXPECT_EQ(window.selection(), SettingsPage::systemHUD) << "an unknown name keeps the selection";
    EXPECT_EQ(model.pendingSettingsPage(), std::nullopt) << "and is consumed all the same";
}

}  // namespace
