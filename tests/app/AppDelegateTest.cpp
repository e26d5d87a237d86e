#include "app/AppDelegate.h"

#include "app/MenuBarExtra.h"
#include "onboarding/OnboardingWindowController.h"
#include "platform/fakes/FakePanelWindowSystem.h"
#include "platform/fakes/FakePointerMonitor.h"
#include "shell/stage/IslandPanelController.h"
#include "settings/SettingsWindow.h"
#include "core/AppServices.h"
#include "media/FocusTimerService.h"
#include "shell/kit/IslandLabel.h"
#include "support/AppModelHarness.h"
#include "tray/TrayFolder.h"
#include "tray/TrayIndex.h"
#include "tray/TrayStore.h"
#include "tray/TrayThumbnails.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>
#include <optional>

namespace {

class AppDelegateTest : public ::testing::Test {
protected:
    // Launches the app with these arguments on the harness's clock and settings.
    AppDelegate& launch(const QStringList& arguments = {})
    {
        delegate = std::make_unique<AppDelegate>(harness.settings, harness.scheduler, harness.platform(), arguments);
        delegate->applicationDidFinishLaunching();
        return *delegate;
    }

    bool onboardingShown() const { return delegate->onboarding().isOpen(); }
    bool settingsShown() const { return delegate->settingsWindow() && delegate->settingsWindow()->isVisible(); }
    void closeWindows() const
    {
        if (QWidget* window = delegate->onboarding().window()) window->close();
        if (delegate->settingsWindow()) delegate->settingsWindow()->close();
    }

    AppModelHarness harness;
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(AppDelegateTest, FirstLaunchShowsTheWizardOnce2Point5SecondsIn)
{
    AppDelegate& app = launch();
    EXPECT_TRUE(app.model().isRunning());
    harness.advance(2.49);
    EXPECT_FALSE(onboardingShown());
    EXPECT_FALSE(app.didRouteLaunch());

    harness.advance(0.01);
    EXPECT_TRUE(app.didRouteLaunch());
    ASSERT_TRUE(onboardingShown());
    EXPECT_EQ(app.onboarding().step(), OnboardingStep::welcome);

    closeWindows();
    harness.advance(10);
    EXPECT_FALSE(onboardingShown()) << "the launch is routed once";
}

// What start-up and a shown island let go of goes back to the system once the island has
// rested a while, once each time, and never while it shows again.
TEST_F(AppDelegateTest, NothingButTheIslandsFirstFrameComesBeforeItIsOnScreen)
{
    FakePanelWindowSystem windowSystem;
    FakePointerMonitor pointer;
    // A tray kept from an earlier run, as the tray writes it.
    TrayItem kept;
    kept.id = QUuid::createUuid();
    kept.text = QStringLiteral("kept from the last run");
    {
        TrayFolder folder(harness.dir.filePath("Tray"));
        folder.save(TrayIndex::encode({kept}));
        folder.waitForWrites();
    }
    delegate = std::make_unique<AppDelegate>(
        harness.settings, harness.scheduler, harness.platform(), QStringList{}, [&](AppModel& model) {
            auto island =
                std::make_unique<IslandPanelController>(model, harness.scheduler, windowSystem, pointer, std::nullopt);
            island->show();
            return island;
        });
    delegate->applicationDidFinishLaunching();
    // However long the clock runs, while the island has not painted nothing else starts.
    harness.advance(AppDelegate::firstFrameWait / 2);
    EXPECT_TRUE(delegate->isWaitingForFirstFrame());
    EXPECT_FALSE(delegate->model().isRunning());
    EXPECT_EQ(delegate->menuBarExtra(), nullptr);
    const TrayStore& tray = delegate->model().services().shelf();
    EXPECT_FALSE(tray.isLoading() || tray.isLoaded()) << "the tray's index is not read before the first frame";

    // The island paints; on the turn after, its frame has gone to the screen and the rest follows.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            harness.scheduler.runPending();
            return !delegate->isWaitingForFirstFrame();
        },
        5000));
    EXPECT_TRUE(delegate->model().isRunning());
    EXPECT_NE(delegate->menuBarExtra(), nullptr);
    // Read aside, the tray's items join it on a later turn.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tray.isLoaded(); }, 5000));
    ASSERT_EQ(tray.items().size(), 1);
    EXPECT_EQ(tray.items().first().id, kept.id);
}

TEST_F(AppDelegateTest, AnIslandThatNeverPaintsHoldsTheLaunchUpOnlySoLong)
{
    delegate = std::make_unique<AppDelegate>(harness.settings, harness.scheduler, harness.platform(), QStringList{},
                                             [](AppModel&) { return std::make_unique<QObject>(); });
    delegate->applicationDidFinishLaunching();
    harness.advance(AppDelegate::firstFrameWait - 0.01);
    EXPECT_FALSE(delegate->model().isRunning());
    harness.advance(0.02);
    EXPECT_TRUE(delegate->model().isRunning());
    EXPECT_FALSE(delegate->isWaitingForFirstFrame());
}

TEST_F(AppDelegateTest, FreedMemoryIsHandedBackOnceTheIslandRests)
{
    harness.settings.setHasCompletedOnboarding(true);
    AppDelegate& app = launch();
    const auto releases = [&] { return app.restMemoryRelease().releases(); };
    harness.advance(120);
    EXPECT_EQ(releases(), 1) << "after start-up and its greeting";

    app.model().open();
    harness.advance(600);
    app.model().closeExpanded();
    harness.advance(1);
    ASSERT_TRUE(app.model().presentation().isCompact());
    harness.advance(AppDelegate::restMemoryDelay - 1.1);
    EXPECT_EQ(releases(), 1);
    harness.advance(0.1);
    EXPECT_EQ(releases(), 2) << "after the island was shown";
    harness.advance(3600);
    EXPECT_EQ(releases(), 2) << "nothing more while the island rests";

    // Shown again before the rest was long enough: what it draws with stays while it shows.
    app.model().open();
    harness.advance(1);
    app.model().closeExpanded();
    harness.advance(1);
    ASSERT_TRUE(app.model().presentation().isCompact());
    harness.advance(AppDelegate::restMemoryDelay / 2);
    app.model().open();
    harness.advance(AppDelegate::restMemoryDelay * 4);
    EXPECT_EQ(releases(), 2) << "nothing let go while the island is open";
    app.model().closeExpanded();
    harness.advance(1);
    ASSERT_TRUE(app.model().presentation().isCompact());
    harness.advance(AppDelegate::restMemoryDelay);
    EXPECT_EQ(releases(), 3) << "once it rests again";
}

// A compact island whose chip counts the seconds draws with its fonts every second: letting
// them go would make each release a reload on the next tick.
TEST_F(AppDelegateTest, ACompactIslandCountingTheSecondsKeepsWhatItDrawsWith)
{
    harness.settings.setHasCompletedOnboarding(true);
    AppDelegate& app = launch();
    const auto releases = [&] { return app.restMemoryRelease().releases(); };
    harness.advance(120);
    ASSERT_EQ(releases(), 1);

    app.model().services().focusTimer().start(25);
    harness.advance(10);  // its announcement ends
    ASSERT_TRUE(app.model().presentation().isCompact());
    ASSERT_EQ(app.model().compactAccessory(), CompactAccessory::timer);
    harness.advance(AppDelegate::restMemoryDelay * 4);
    EXPECT_EQ(releases(), 1) << "nothing let go while the timer counts";

    app.model().services().focusTimer().pause();
    app.model().services().focusTimer().reset(25);
    harness.advance(1);
    ASSERT_NE(app.model().compactAccessory(), CompactAccessory::timer);
    harness.advance(AppDelegate::restMemoryDelay);
    EXPECT_EQ(releases(), 2) << "once the chip no longer counts";
}

// The tray's pictures serve its open cards only: they go once the island has rested, and the
// next card that needs one makes it again.
TEST_F(AppDelegateTest, TheTraysPicturesGoWhileTheIslandRestsAndAreMadeAgain)
{
    harness.settings.setHasCompletedOnboarding(true);
    AppDelegate& app = launch();
    harness.advance(120);
    TrayThumbnails& pictures = app.model().services().trayThumbnails();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Screenshot.png"));
    QImage shot(64, 48, QImage::Format_RGB32);
    shot.fill(Qt::green);
    ASSERT_TRUE(shot.save(path));
    const auto load = [&] {
        auto answer = std::make_shared<std::optional<std::optional<QImage>>>();
        pictures.load(path, nullptr, [answer](const std::optional<QImage>& image) { *answer = image; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer->has_value(); }, 20'000));
        return answer->value_or(std::nullopt);
    };

    app.model().open();
    ASSERT_TRUE(load());
    harness.advance(600);
    EXPECT_TRUE(pictures.cached(path)) << "kept while the island is open";

    app.model().closeExpanded();
    harness.advance(AppDelegate::restMemoryDelay + 1);
    ASSERT_TRUE(app.model().presentation().isCompact());
    EXPECT_FALSE(pictures.cached(path)) << "let go once the island rested";

    const std::optional<QImage> again = load();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->pixel(10, 10), shot.pixel(10, 10));
    EXPECT_TRUE(pictures.cached(path)) << "made and kept again";
}

// The font files mapped into this process.
QSet<QString> mappedFontFiles()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    QSet<QString> files;
    if (!maps.open(QIODevice::ReadOnly)) return files;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QString path = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
        if (line.contains('/') && (path.endsWith(QLatin1String(".otf")) || path.endsWith(QLatin1String(".ttf")))) {
            files.insert(path);
        }
    }
    return files;
}

QImage drawn(const QFont& font)
{
    QImage image(160, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setPen(Qt::white);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Tray 60"));
    return image;
}

// A face only an open card drew (a weight nothing at rest shows) goes with what the island lets
// go of once it rests: its file is no longer mapped, and text drawn in it again looks the same.
TEST_F(AppDelegateTest, AFaceOnlyAnOpenCardDrewGoesOnceTheIslandRests)
{
    harness.settings.setHasCompletedOnboarding(true);
    AppDelegate& app = launch();
    harness.advance(120);
    const QSet<QString> before = mappedFontFiles();
    app.model().open();
    const QImage first = drawn(IslandLabel::font(23, QFont::Thin));
    const QSet<QString> loaded = mappedFontFiles() - before;
    if (loaded.isEmpty()) GTEST_SKIP() << "no font file of its own for the island's thin weight here";

    harness.advance(600);
    EXPECT_TRUE(mappedFontFiles().contains(loaded)) << "kept while the island is open";
    app.model().closeExpanded();
    harness.advance(AppDelegate::restMemoryDelay + 1);
    ASSERT_TRUE(app.model().presentation().isCompact());
    EXPECT_FALSE(mappedFontFiles().intersects(loaded)) << "let go once the island rested";

    EXPECT_EQ(drawn(IslandLabel::font(23, QFont::Thin)), first);
    EXPECT_TRUE(mappedFontFiles().contains(loaded)) << "loaded again for the next text";
}

TEST_F(AppDelegateTest, AStepSwitchIsUsedOnceEvenAfterOnboarding)
{
    harness.settings.setHasCompletedOnboarding(true);
    AppDelegate& app = launch({"--onboarding-step", "3"});
    harness.advance(2.5);
    ASSERT_TRUE(onboardingShown());
    EXPECT_EQ(app.onboarding().step(), OnboardingStep::calendar);

    closeWindows();
    app.reopen();
    EXPECT_FALSE(onboardingShown());
    EXPECT_TRUE(settingsShown()) << "a reopen after onboarding opens the settings";
}

TEST_F(AppDelegateTest, AStoredStepLeftAfterOnboardingIsRemovedAndTheAppGreets)
{
    harness.settings.setHasCompletedOnboarding(true);
    harness.state.setValue(onboardingResumeStepKey, 2);
    launch();
    harness.advance(2.5);
    EXPECT_FALSE(onboardingShown());
    EXPECT_FALSE(harness.state.contains(onboardingResumeStepKey));
    EXPECT_TRUE(harness.settings.hasCompletedOnboarding());
}

TEST_F(AppDelegateTest, AStoredValueThatNamesNoStepEndsOnboarding)
{
    harness.state.setValue(onboardingResumeStepKey, QStringLiteral("later"));
    launch();
    harness.advance(2.5);
    EXPECT_FALSE(onboardingShown());
    EXPECT_FALSE(harness.state.contains(onboardingResumeStepKey));
    EXPECT_TRUE(harness.settings.hasCompletedOnboarding());
}

TEST_F(AppDelegateTest, RequestsTheNamedPermission1Point5SecondsIn)
{
    AppDelegate& app = launch({"--request-permission", "fullDisk"});
    harness.advance(1.49);
    EXPECT_EQ(app.permissionRequester(), nullptr);
    harness.advance(0.01);
    EXPECT_NE(app.permissionRequester(), nullptr);
}

TEST_F(AppDelegateTest, APermissionSwitchWithoutAKnownNameDoesNothing)
{
    for (const QStringList& arguments :
         {QStringList{"--request-permission"}, QStringList{"--request-permission", "x"}}) {
        AppDelegate& app = launch(arguments);
        harness.advance(5);
        EXPECT_EQ(app.permissionRequester(), nullptr) << arguments.join(' ').toStdString();
    }
}

TEST_F(AppDelegateTest, ALaterLaunchWithoutURLReopens)
{
    AppDelegate& app = launch();
    app.handleLaunchRequest({"lumeva:hello"});
    app.handleLaunchRequest({"https://example.com"});
    EXPECT_FALSE(onboardingShown()) << "URLs only activate and greet";
    EXPECT_FALSE(settingsShown());

    app.handleLaunchRequest({});
    EXPECT_TRUE(onboardingShown()) << "before onboarding is complete a reopen shows the launch experience";
    EXPECT_FALSE(app.didRouteLaunch()) << "a reopen does not count as the launch's routing";

    harness.settings.setHasCompletedOnboarding(true);
    app.handleLaunchRequest({"--show-onboarding"});
    EXPECT_FALSE(settingsShown()) << "with a window on screen a reopen only brings it forward";
}

TEST_F(AppDelegateTest, OpensTheSettingsAtAPageItKnows)
{
    AppDelegate& app = launch();
    app.openSettings(QStringLiteral("tray"));
    ASSERT_TRUE(settingsShown());
    EXPECT_EQ(app.settingsWindow()->selection(), SettingsPage::tray);

    app.openSettings(std::nullopt);
    EXPECT_EQ(app.settingsWindow()->selection(), SettingsPage::tray) << "no page keeps the page shown";
    app.openSettings(QStringLiteral("nowhere"));
    EXPECT_EQ(app.settingsWindow()->selection(), SettingsPage::tray);
    EXPECT_EQ(app.model().pendingSettingsPage(), std::nullopt);

    ASSERT_TRUE(app.model().openSettings);
    app.model().openSettings(QStringLiteral("about"));
    EXPECT_EQ(app.settingsWindow()->selection(), SettingsPage::about);
}

TEST_F(AppDelegateTest, QuittingRecordsACleanExitAndStopsTheModel)
{
    AppDelegate& app = launch();
    ASSERT_NE(harness.state.value("checkInCleanExit").toString(), "true");
    app.applicationWillTerminate();
    EXPECT_EQ(harness.state.value("checkInCleanExit").toString(), "true");
    EXPECT_TRUE(harness.state.contains("checkInDeviceID")) << "a run this short still checks in, before the exit";
    EXPECT_FALSE(app.model().isRunning());
}

}  // namespace
