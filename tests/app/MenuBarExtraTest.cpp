#include "app/MenuBarExtra.h"

#include "platform/PanelTray.h"
#include "sensing/HotKeyService.h"
#include "sensing/KeyNames.h"
#include "platform/linux/StatusNotifierTray.h"
#include "shell/island/IslandMotion.h"
#include "shell/stage/IslandRootView.h"
#include "support/AppModelHarness.h"
#include "support/DBusMock.h"
#include "support/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QMenu>
#include <QTest>

#include <optional>
#include <vector>

namespace {

class MenuBarExtraTest : public ::testing::Test {
protected:
    QAction* item(const QString& text)
    {
        for (QAction* action : extra.menu().actions()) {
            if (action->text().section(u'\t', 0, 0) == text) return action;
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

    void SetUp() override
    {
        harness.model.openSettings = [this](std::optional<QString> page) { settingsOpened.push_back(page); };
        harness.model.showWelcome = [this] { ++welcomes; };
    }

    AppModelHarness harness;
    std::vector<std::optional<QString>> settingsOpened;
    int welcomes = 0;
    MenuBarExtra extra{harness.model, nullptr};
};

// Beside a command stands only a key that does it from anywhere on the desktop, named as every
// other text of the app names it; the menus themselves take no keys.
TEST_F(MenuBarExtraTest, ListsTheCommandsWithTheKeysThatWork)
{
    EXPECT_EQ(entries(), QStringList({"Show Island", "Open Tray\tCtrl+Alt", "Toggle Transcribe\tAlt+Super+M", "-",
                                      "Settings\u2026", "Welcome to Lumeva", "About Lumeva", "-", "Quit Lumeva"}));
    EXPECT_EQ(item("Toggle Transcribe")->text().section(u'\t', 1), KeyNames::hotKey(HotKeyService::kTranscribeKey))
        << "the key the hot-key service grabs";
    for (QAction* action : extra.menu().actions())
        EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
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
}

// Titles of a menu's visible entries, separators as "-".
QStringList titles(const QMenu& menu)
{
    QStringList visible;
    for (QAction* action : menu.actions()) {
        if (action->isVisible()) visible.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return visible;
}

TEST_F(MenuBarExtraTest, TheIslandsMenuCarriesTheCommandsWhileThePanelHasNoTray)
{
    IslandMotion motion(harness.model, harness.scheduler);
    IslandRootView root(harness.model, motion, harness.scheduler);
    std::unique_ptr<QMenu> menu(root.createContextMenu(nullptr));
    EXPECT_EQ(titles(*menu), entries()) << "one table for both menus";

    harness.settings.setShelfEnabled(false);
    std::unique_ptr<QMenu> shelfOff(root.createContextMenu(nullptr));
    EXPECT_FALSE(shelfOff->actions().at(1)->isEnabled()) << "Open Tray follows the setting here too";
}

// A panel tray that comes and goes: a status-notifier watcher played by python3-dbusmock on a
// private session bus. Whether the tray takes icons is Qt's to say, and asked only once the
// watcher is there (Qt settles on its way to the tray when it is first asked); the offscreen
// platform the tests run on has no tray of its own, so the test answers for it.
TEST(MenuBarExtraOnBus, FollowsTheStatusNotifierWatcherComingAndGoing)
{
    PrivateSessionBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << bus.error().toStdString();
    AppModelHarness harness;
    QDBusConnection client = QDBusConnection::connectToBus(bus.address(), "tray-client");
    ASSERT_TRUE(client.isConnected());
    auto tray = std::make_unique<StatusNotifierTray>(client);
    const StatusNotifierTray& watch = *tray;
    int checks = 0;
    MenuBarExtra extra(harness.model, std::move(tray), [&] {
        ++checks;
        return watch.isPresent();
    });
    EXPECT_FALSE(extra.isShown());
    EXPECT_FALSE(harness.model.hasPanelMenu());
    EXPECT_EQ(checks, 0) << "Qt is not asked before there is a tray";

    // Without a tray the island's right-click menu opens the tray.
    IslandMotion motion(harness.model, harness.scheduler);
    IslandRootView root(harness.model, motion, harness.scheduler);
    std::unique_ptr<QMenu> menu(root.createContextMenu(nullptr));
    const QList<QAction*> actions = menu->actions();
    const auto openTray = std::find_if(actions.begin(), actions.end(), [](QAction* action) {
        return action->text().section(u'\t', 0, 0) == QStringLiteral("Open Tray");
    });
    ASSERT_NE(openTray, actions.end());
    (*openTray)->trigger();
    EXPECT_EQ(harness.model.presentation(), island::IslandPresentation::expanded(island::IslandActivity::shelf));

    // A tray started later gets the icon, and the island's menu gives way to it.
    QProcess watcher;
    const QString service = QString::fromLatin1(StatusNotifierTray::watcherService);
    const DBusMockStart started = startDBusMock(
        watcher, bus.address(), service,
        {"--template", QStringLiteral(LUMEVA_TEST_DATA "/../support/dbusmock/status_notifier_watcher.py")}, client);
    if (started.missing) GTEST_SKIP() << started.error.toStdString();
    ASSERT_TRUE(started.ok()) << started.error.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return extra.isShown(); }, 5000));
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(harness.model.hasPanelMenu());
    std::unique_ptr<QMenu> besideTheIcon(root.createContextMenu(nullptr));
    EXPECT_EQ(titles(*besideTheIcon), QStringList({"Collapse", "-", "Settings\u2026", "-", "Quit Lumeva"}))
        << "the tray is still open, so Collapse heads the menu";

    // The tray goes: so does the icon, and the island's menu carries the commands again.
    ASSERT_TRUE(stopDBusMock(watcher));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !extra.isShown(); }, 5000));
    EXPECT_FALSE(harness.model.hasPanelMenu());
    std::unique_ptr<QMenu> again(root.createContextMenu(nullptr));
    EXPECT_TRUE(titles(*again).contains("Open Tray\tCtrl+Alt"));
    QDBusConnection::disconnectFromBus("tray-client");
}

// A panel starts its watcher before its host: until the host registers there is nobody to show
// an icon, and Qt, asked then, would take the session for one without a tray for good.
TEST(MenuBarExtraOnBus, AWatcherWithoutItsHostGetsTheIconOnlyOnceTheHostRegisters)
{
    PrivateSessionBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << bus.error().toStdString();
    AppModelHarness harness;
    QDBusConnection client = QDBusConnection::connectToBus(bus.address(), "tray-host-client");
    ASSERT_TRUE(client.isConnected());
    auto tray = std::make_unique<StatusNotifierTray>(client);
    const StatusNotifierTray& watch = *tray;
    int checks = 0;
    MenuBarExtra extra(harness.model, std::move(tray), [&] {
        ++checks;
        return watch.isPresent();
    });
    IslandMotion motion(harness.model, harness.scheduler);
    IslandRootView root(harness.model, motion, harness.scheduler);

    QProcess watcher;
    const QString service = QString::fromLatin1(StatusNotifierTray::watcherService);
    const DBusMockStart started =
        startDBusMock(watcher, bus.address(), service,
                      {"--template", QStringLiteral(LUMEVA_TEST_DATA "/../support/dbusmock/status_notifier_watcher.py"),
                       "-p", R"({"host": false})"},
                      client);
    if (started.missing) GTEST_SKIP() << started.error.toStdString();
    ASSERT_TRUE(started.ok()) << started.error.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.hasWatcher() && !watch.isAsking(); }, 5000))
        << "the watcher answered";
    EXPECT_FALSE(extra.isShown());
    EXPECT_EQ(checks, 0) << "Qt is not asked while the watcher has no host";
    EXPECT_FALSE(harness.model.hasPanelMenu());
    std::unique_ptr<QMenu> menu(root.createContextMenu(nullptr));
    EXPECT_EQ(titles(*menu), titles(extra.menu())) << "the island's menu carries the entries meanwhile";

    QDBusMessage host = QDBusMessage::createMethodCall(service, "/StatusNotifierWatcher",
                                                       "org.kde.StatusNotifierWatcher", "RegisterStatusNotifierHost");
    host << QStringLiteral("org.kde.StatusNotifierHost-1");
    ASSERT_EQ(client.call(host).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(QTest::qWaitFor([&] { return extra.isShown(); }, 5000));
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(harness.model.hasPanelMenu());

    ASSERT_TRUE(stopDBusMock(watcher));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !extra.isShown(); }, 5000));
    QDBusConnection::disconnectFromBus("tray-host-client");
}

}  // namespace
