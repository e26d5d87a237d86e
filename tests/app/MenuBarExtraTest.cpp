#include "app/MenuBarExtra.h"

#include "support/AppModelHarness.h"

#include <gtest/gtest.h>

#include <QAction>

#include <optional>
#include <vector>

namespace {

class MenuBarExtraTest : public ::testing::Test {
protected:
    QAction* item(const QString& text)
    {
        for (QAction* action : extra.menu().actions()) {
            if (action->text() == text) return action;
        }
        return nullptr;
    }
    // The visible entries, separators as "-".
    QStringList entries()
    {
        QStringList visible;
        for (QAction* action : extra.menu().actions()) {
            if (action->isVisible()) visible.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        return visible;
    }

    AppModelHarness harness;
    std::vector<std::optional<QString>> settingsOpened;
    int welcomes = 0;
    int quits = 0;
    MenuBarExtra extra{harness.model,
                       {[this](const std::optional<QString>& page) { settingsOpened.push_back(page); },
                        [this] { ++welcomes; }, [this] { ++quits; }}};
};

TEST_F(MenuBarExtraTest, ListsTheCommandsWithTheirShortcuts)
{
    EXPECT_EQ(entries(), QStringList({"Show Island", "Open Tray", "Toggle Transcribe", "-", "Settings\u2026",
                                      "Welcome to Lumeva", "About Lumeva", "-", "Quit Lumeva"}));
    EXPECT_EQ(item("Show Island")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
    EXPECT_EQ(item("Toggle Transcribe")->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_M));
    EXPECT_EQ(item("Quit Lumeva")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
}

TEST_F(MenuBarExtraTest, ItemsFollowTheirSettingsLive)
{
    EXPECT_TRUE(item("Open Tray")->isEnabled());
    harness.settings.setShelfEnabled(false);
    EXPECT_FALSE(item("Open Tray")->isEnabled());
    harness.settings.setShelfEnabled(true);
    EXPECT_TRUE(item("Open Tray")->isEnabled());
    harness.settings.setTranscriptionEnabled(false);
    EXPECT_FALSE(item("Toggle Transcribe")->isEnabled());
}

TEST_F(MenuBarExtraTest, TheUpdateItemFollowsTheUpdater)
{
    UpdateService& updates = harness.model.services().updates();
    updates.setAvailable(availableVersion("2.1"));
    QAction* update = item("Relaunch to Update (v2.1)");
    ASSERT_NE(update, nullptr);
    EXPECT_TRUE(update->isVisible());
    EXPECT_TRUE(update->isEnabled());
    EXPECT_EQ(entries().indexOf(update->text()), 4) << "below the separator, above Settings";

    updates.setPhase(UpdateService::Phase::downloading);
    EXPECT_EQ(update->text(), "Updating\u2026");
    EXPECT_FALSE(update->isEnabled());

    updates.setAvailable(std::nullopt);
    EXPECT_FALSE(update->isVisible());
    EXPECT_EQ(entries().at(3), "-") << "the separator above Settings stays";
}

TEST_F(MenuBarExtraTest, CommandsReachTheModelAndTheApp)
{
    item("Show Island")->trigger();
    EXPECT_TRUE(harness.model.isPinnedOpen());

    item("Settings\u2026")->trigger();
    item("About Lumeva")->trigger();
    EXPECT_EQ(settingsOpened, (std::vector<std::optional<QString>>{std::nullopt, QStringLiteral("about")}));
    item("Welcome to Lumeva")->trigger();
    EXPECT_EQ(welcomes, 1);
    item("Quit Lumeva")->trigger();
    EXPECT_EQ(quits, 1);
}

}  // namespace
