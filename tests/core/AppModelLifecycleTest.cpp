#include "support/AppModelHarness.h"

#include "agents/AgentPermissionService.h"
#include "agents/AgentSessions.h"
#include "agents/ClaudeUsageService.h"
#include "calendar/CalendarService.h"
#include "calendar/CallSessionMonitor.h"
#include "core/TrayVocabulary.h"
#include "media/WeatherService.h"
#include "notifications/CapturedBanner.h"
#include "notifications/NotificationBannerObserver.h"
#include "notifications/NotificationStore.h"
#include "sensing/CapsLockMonitor.h"
#include "sensing/DownloadsMonitor.h"
#include "sensing/FocusModeMonitor.h"
#include "sensing/HIDDeviceMonitor.h"
#include "sensing/HotKeyService.h"
#include "sensing/PrivacyUseMonitor.h"
#include "sensing/SystemTelemetryService.h"
#include "sensing/TrackpadGestureService.h"
#include "skins/FrontmostAppMonitor.h"
#include "tray/CloudShareService.h"
#include "tray/ScreenCaptureMonitor.h"
#include "tray/TrayStore.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <functional>

using A = island::IslandActivity;
using P = island::IslandPresentation;
using Cue = SoundEffects::Cue;

TEST(AppModelLifecycle, SettingsStartAndStopTheirServicesWhileRunning)
{
    using Flip = std::function<void(AppSettings&, bool)>;
    using Probe = std::function<bool(AppModel&)>;
    struct Row {
        const char* name;
        Flip set;
        Probe running;
        bool later;  // the reaction runs on a later turn, not inside the change
    };
    const Row rows[] = {
        {"connectivity", &AppSettings::setConnectivityEnabled,
         [](AppModel& m) { return m.services().hidDevices().isRunning(); }, false},
        {"system HUD", &AppSettings::setReplaceSystemHUD,
         [](AppModel& m) { return m.services().mediaKeys().isEnabled(); }, false},
        {"plan usage", &AppSettings::setClaudeUsageEnabled,
         [](AppModel& m) { return m.services().claudeUsage().isRunning(); }, true},
        {"agent skins", &AppSettings::setAgentSkinsEnabled,
         [](AppModel& m) { return m.services().agentSessions().isRunning(); }, true},
        {"background agents", &AppSettings::setAgentBackgroundEnabled,
         [](AppModel& m) { return m.services().agentSessions().isRunning(); }, true},
        {"focus confirm", &AppSettings::setFocusConfirmEnabled,
         [](AppModel& m) { return m.services().focusMode().isRunning(); }, true},
        {"caps lock", &AppSettings::setCapsLockEnabled, [](AppModel& m) { return m.services().capsLock().isRunning(); },
         true},
        {"notch swipe", &AppSettings::setTrayNotchSwipeEnabled,
         [](AppModel& m) { return m.services().trackpadGestures().isRunning(); }, true},
        {"downloads", &AppSettings::setDownloadsEnabled,
         [](AppModel& m) { return m.services().downloads().isRunning(); }, true},
        {"meeting controls", &AppSettings::setMeetingControlsEnabled,
         [](AppModel& m) { return m.services().callMonitor().isRunning(); }, true},
        {"screenshots", &AppSettings::setScreenCaptureTrayEnabled,
         [](AppModel& m) { return m.services().screenCaptureMonitor().isRunning(); }, true},
        {"clipboard", &AppSettings::setClipboardCaptureEnabled,
         [](AppModel& m) { return m.services().shelf().isMonitoring(); }, true},
        {"lock-screen weather", &AppSettings::setLockScreenWeatherEnabled,
         [](AppModel& m) { return m.services().weather().isRunning(); }, true},
        {"notifications", &AppSettings::setNotificationsEnabled,
         [](AppModel& m) { return m.services().notificationObserver().isRunning(); }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AppModelHarness h;
        h.model.start();
        h.scheduler.runPending();
        const bool initially = row.running(h.model);

        row.set(h.settings, !initially);
        EXPECT_EQ(row.running(h.model), row.later ? initially : !initially) << "inside the change";
        h.scheduler.runPending();
        EXPECT_EQ(row.running(h.model), !initially);

        h.model.stop();
        const bool stopped = row.running(h.model);
        row.set(h.settings, initially);
        row.set(h.settings, !initially);
        h.scheduler.runPending();
        EXPECT_EQ(row.running(h.model), stopped) << "nothing starts or stops after stop()";
    }
}

TEST(AppModelLifecycle, PrivacyMonitorRunsWhileEitherOfItsSettingsIsOn)
{
    AppModelHarness h;
    h.model.start();
    ASSERT_TRUE(h.model.services().privacy().isRunning());
    EXPECT_TRUE(h.captureDevices.running) << "the devices are followed while the monitor runs";
    h.settings.setMeetingControlsEnabled(false);
    h.scheduler.runPending();
    EXPECT_TRUE(h.model.services().privacy().isRunning()) << "indicators still on";
    h.settings.setPrivacyIndicatorsEnabled(false);
    h.scheduler.runPending();
    EXPECT_FALSE(h.model.services().privacy().isRunning());
    EXPECT_FALSE(h.captureDevices.running);
    h.settings.setMeetingControlsEnabled(true);
    h.scheduler.runPending();
    EXPECT_TRUE(h.model.services().privacy().isRunning());
}

TEST(AppModelLifecycle, StartsOnceAndTicks)
{
    AppModelHarness h;
    h.scheduler.runPending();  // the first values of the subscriptions, as before any start
    EXPECT_EQ(h.nearby.follows, 0) << "the device links wait for the start";
    EXPECT_EQ(h.permissions.follows, 0) << "so do the desktop's switches";
    h.model.start();
    h.model.start();
    EXPECT_TRUE(h.model.services().systemTelemetry().isRunning());
    EXPECT_TRUE(h.model.services().hotKeys().isRunning());
    EXPECT_TRUE(h.session.observing);
    EXPECT_GE(h.nearby.follows, 1);
    EXPECT_GE(h.permissions.follows, 1);
    EXPECT_EQ(h.databaseProbes, 1) << "the start-up choice of notification source";

    h.advance(14.5);
    EXPECT_EQ(h.databaseProbes, 1);
    h.advance(1);
    EXPECT_EQ(h.databaseProbes, 2) << "the 15th tick chooses again";
    h.advance(15);
    EXPECT_EQ(h.databaseProbes, 3);

    emit h.session.locked();
    EXPECT_EQ(h.sounds.played, std::vector<Cue>{Cue::lock}) << "one observer, not two";
}

TEST(AppModelLifecycle, NothingAsksForTheDriveSecretUntilTheShareNeedsIt)
{
    AppModelHarness h;
    h.settings.setCloudShareClientID("1234.apps.example");
    h.secrets.secrets[{"com.lumeva.cloudshare", "cloudshare-client-secret"}] = "s3cret";
    h.model.start();
    h.advance(5);
    EXPECT_EQ(h.secrets.reads, 0) << "reading the secret would start the keyring";
    EXPECT_EQ(h.secrets.changes, 0);

    EXPECT_TRUE(h.model.services().cloudShare().clientConfigured());
    EXPECT_EQ(h.secrets.reads, 1);
    h.settings.setCloudShareClientSecret("");
    EXPECT_FALSE(h.model.services().cloudShare().clientConfigured()) << "a changed secret counts at once";
    EXPECT_EQ(h.secrets.reads, 1);
}

// The check-in rewrites the state file, so it waits for the first tick, after the first paint.
TEST(AppModelLifecycle, TheLaunchChecksInOnceAfterTheFirstSecondOrAtAnEarlierStop)
{
    const auto checkedIn = [](AppModelHarness& h) { return h.state.contains("checkInDeviceID"); };
    const auto markedUnfinished = [](AppModelHarness& h) {
        return h.state.value("checkInCleanExit").toString() == "false";
    };
    for (const bool stopEarly : {false, true}) {
        AppModelHarness h;
        h.state.setValue("checkInCleanExit", true);
        h.model.start();
        h.advance(0.99);
        EXPECT_FALSE(checkedIn(h)) << stopEarly;
        EXPECT_FALSE(markedUnfinished(h)) << stopEarly;

        if (stopEarly) {
            h.model.stop();
        } else {
            h.advance(0.01);
        }
        EXPECT_TRUE(checkedIn(h)) << stopEarly;
        EXPECT_TRUE(markedUnfinished(h)) << stopEarly;

        h.state.setValue("checkInCleanExit", true);
        h.model.stop();
        h.model.start();
        h.advance(5);
        h.model.stop();
        EXPECT_FALSE(markedUnfinished(h)) << stopEarly << ": once per process";
    }
}

TEST(AppModelLifecycle, StartReadsTheAccentAndRelaysEachChangeOnce)
{
    AppModelHarness h;
    QSignalSpy relayed(&h.model, &AppModel::accentColorChanged);
    h.model.start();
    EXPECT_EQ(h.session.accentRefreshes, 1);
    EXPECT_EQ(relayed.count(), 0) << "nothing to announce before the desktop answers";

    emit h.session.accentColorChanged(QColor(Qt::green));
    emit h.session.accentColorChanged(std::nullopt);
    ASSERT_EQ(relayed.count(), 2);
    EXPECT_EQ(relayed.at(0).first().value<std::optional<QColor>>(), QColor(Qt::green));
    EXPECT_EQ(relayed.at(1).first().value<std::optional<QColor>>(), std::nullopt);

    h.model.stop();
    emit h.session.accentColorChanged(QColor(Qt::red));
    EXPECT_EQ(relayed.count(), 2) << "not after stop";
}

TEST(AppModelLifecycle, StartReadsTheMotionSettingAndRelaysItsChanges)
{
    AppModelHarness h;
    QSignalSpy relayed(&h.model, &AppModel::reduceMotionChanged);
    h.model.start();
    EXPECT_EQ(h.session.motionRefreshes, 1);
    emit h.session.reduceMotionChanged(false);
    EXPECT_EQ(relayed.count(), 0) << "full motion is where the model starts";
    emit h.session.reduceMotionChanged(true);
    EXPECT_TRUE(h.model.reduceMotion());
    EXPECT_EQ(relayed.count(), 1);
}

TEST(AppModelLifecycle, NotificationSourceFollowsTheDatabase)
{
    AppModelHarness h;
    h.model.start();
    EXPECT_TRUE(h.model.services().notificationObserver().isRunning());
    EXPECT_FALSE(h.model.services().notificationDBReader().isRunning());
    h.databaseReadable = true;
    h.advance(15);
    EXPECT_FALSE(h.model.services().notificationObserver().isRunning());
    EXPECT_TRUE(h.model.services().notificationDBReader().isRunning());

    AppModelHarness off;
    off.settings.setNotificationsEnabled(false);
    off.model.start();
    EXPECT_FALSE(off.model.services().notificationObserver().isRunning());
    EXPECT_FALSE(off.model.services().notificationDBReader().isRunning());
}

TEST(AppModelLifecycle, NothingReachesTheModelAfterStop)
{
    AppModelHarness h;
    h.model.start();
    emit h.session.locked();
    EXPECT_TRUE(h.model.isScreenLocked());
    emit h.session.unlocked();
    EXPECT_FALSE(h.model.isScreenLocked());
    EXPECT_EQ(h.sounds.played, (std::vector<Cue>{Cue::lock, Cue::unlock}));

    h.model.stop();
    EXPECT_FALSE(h.session.observing);
    EXPECT_FALSE(h.model.services().systemTelemetry().isRunning());
    const int probes = h.databaseProbes;
    emit h.session.locked();
    h.advance(60);
    EXPECT_FALSE(h.model.isScreenLocked());
    EXPECT_EQ(h.databaseProbes, probes) << "the tick is gone";
}

TEST(AppModelLifecycle, UpdateOfferRaisesTheChipOncePerVersion)
{
    AppModelHarness h;
    h.model.start();
    h.model.services().updates().setAvailable(availableVersion("2.0"));
    h.scheduler.runPending();
    EXPECT_EQ(h.model.flashes().update(), QString("2.0"));
    EXPECT_EQ(h.model.compactAccessory(), CompactAccessory::updateAvailable);
}

TEST(AppModelLifecycle, FocusTimerAnnouncesItself)
{
    AppModelHarness h;
    emit h.model.services().focusTimer().started(25 * 60);
    EXPECT_EQ(h.model.transientActivity()->subtitle, "25 minute session");
    emit h.model.services().focusTimer().started(90);
    EXPECT_EQ(h.model.transientActivity()->subtitle, "1 minute session");
    EXPECT_EQ(h.model.transientActivity()->title, "Focus started");
    emit h.model.services().focusTimer().completed();
    EXPECT_EQ(h.model.transientActivity()->title, "Focus complete");
    EXPECT_EQ(h.model.transientActivity()->value, 1.0);
}

TEST(AppModelLifecycle, EndedCallClosesTheMeetingCard)
{
    AppModelHarness h;
    CallSessionMonitor::Session session{};
    h.model.services().callMonitor().setActive(session);
    h.model.select(A::meeting);
    h.model.services().callMonitor().setActive(std::nullopt);
    emit h.model.services().callMonitor().sessionChanged();
    EXPECT_EQ(h.model.presentation(), P::compact());
}

TEST(AppModelLifecycle, CompletedDownloadsGoToTheTrayWhenAllowed)
{
    AppModelHarness h;
    for (const char* name : {"report.pdf", "other.pdf"}) {
        QFile file(h.dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    h.model.services().downloads().onCompleted(QUrl::fromLocalFile(h.dir.filePath("report.pdf")));
    ASSERT_EQ(h.model.services().shelf().items().size(), 1);
    h.settings.setDownloadsToTray(false);
    h.model.services().downloads().onCompleted(QUrl::fromLocalFile(h.dir.filePath("other.pdf")));
    EXPECT_EQ(h.model.services().shelf().items().size(), 1);
}

TEST(AppModelLifecycle, StopWritesTheTraySaveStillWaiting)
{
    AppModelHarness h;
    h.model.start();
    QFile file(h.dir.filePath("report.pdf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    h.model.services().shelf().addFiles({QUrl::fromLocalFile(file.fileName())});
    ASSERT_TRUE(h.model.services().shelf().hasPendingSave());

    h.model.stop();  // also what quitting and SIGTERM end in
    EXPECT_FALSE(h.model.services().shelf().hasPendingSave());
    QFile index(h.dir.filePath("Tray/index.json"));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    EXPECT_TRUE(index.readAll().contains("report.pdf"));
}

// ---- Mirrored notifications -----------------------------------------------------------

TEST(AppModelNotifications, OnlyConversationsAreMirroredAndCleaned)
{
    AppModelHarness h;
    h.model.pushBanner({"com.tinyspeck.slackmacgap", "Slack", "Ann", "hi"});
    EXPECT_TRUE(h.model.services().inbox().notifications().isEmpty());
    EXPECT_TRUE(h.sounds.played.empty());

    h.model.pushBanner({"com.apple.MobileSMS", "Messages", QString("Alice") + QChar(0x200B) + " ", " see you\n"});
    ASSERT_EQ(h.model.services().inbox().notifications().size(), 1);
    EXPECT_EQ(h.model.services().inbox().notifications().front().sender, "Alice");
    EXPECT_EQ(h.model.services().inbox().notifications().front().message, "see you");
    EXPECT_EQ(h.sounds.played, std::vector<Cue>{Cue::receivedMessage});
    EXPECT_EQ(h.haptics.ticks(), 1);
    EXPECT_EQ(h.model.compactAccessory(), CompactAccessory::notifications);

    for (int i = 0; i < 25; ++i) h.model.pushBanner({"com.apple.MobileSMS", "Messages", "Bob", QString::number(i)});
    EXPECT_EQ(h.model.services().inbox().notifications().size(), 20);
    EXPECT_EQ(h.model.services().inbox().notifications().front().message, "24");
}

TEST(AppModelNotifications, EntriesExpireUnlessBeingRead)
{
    AppModelHarness h;
    h.model.start();
    h.model.pushBanner({"com.apple.MobileSMS", "Messages", "Ann", "hi"});
    h.model.openNotificationsActivity();
    h.advance(30);
    EXPECT_EQ(h.model.services().inbox().notifications().size(), 1) << "open on the notifications";
    h.model.closeExpanded();
    h.advance(1);
    EXPECT_TRUE(h.model.services().inbox().notifications().isEmpty());
}

TEST(AppModelNotifications, PermissionRequestOpensTheAgentAndTheLastAnswerCloses)
{
    AppModelHarness h;
    h.settings.setAgentPermissionsEnabled(true);
    h.model.start();
    h.model.services().frontmostApp().setApp(FrontmostApp{"com.anthropic.claudefordesktop", "Claude", 7, {}});

    AgentPermissionRequest first;
    first.id = "a";
    AgentPermissionRequest second;
    second.id = "b";
    h.model.services().agentPermissions().setPending({first, second});
    emit h.model.services().agentPermissions().requestArrived(first);
    ASSERT_EQ(h.model.presentation(), P::expanded(A::skin));
    EXPECT_TRUE(h.model.isPinnedOpen());

    h.model.agents().answer(first, true);
    h.advance(1);
    EXPECT_EQ(h.model.presentation(), P::expanded(A::skin)) << "one is still pending";
    h.model.agents().answer(second, false);
    h.advance(0.4);
    EXPECT_EQ(h.model.presentation(), P::expanded(A::skin));
    h.advance(0.1);
    EXPECT_EQ(h.model.presentation(), P::compact());

    // An open island is never taken over.
    h.model.select(A::shelf);
    emit h.model.services().agentPermissions().requestArrived(first);
    EXPECT_EQ(h.model.presentation(), P::expanded(A::shelf));
}

TEST(TrayVocabulary, TakesCapitalisedWordsOnce)
{
    const auto item = [](QString text) {
        TrayItem i;
        i.text = std::move(text);
        return i;
    };
    EXPECT_EQ(trayVocabulary({item("Hello World. The Quick brown FOX met Alice.")}, 120),
              (QStringList{"World", "Quick", "Alice"}));
    EXPECT_EQ(trayVocabulary({item("to Alice, then ALICE and alice; also (Zed) and R2D2 x2Go")}, 120),
              (QStringList{"Alice", "Zed", "R2D2"}));
    EXPECT_TRUE(trayVocabulary({item("to " + QString(3993, 'a') + " Bob")}, 120).isEmpty()) << "4,000 characters";
    EXPECT_EQ(trayVocabulary({item("to " + QString(3992, 'a') + " Bob")}, 120), QStringList{"Bob"});

    QString many = "start";
    for (int i = 0; i < 200; ++i) many += QString(" Name%1x").arg(i);
    EXPECT_EQ(trayVocabulary({item(many)}, 120).size(), 120);
    TrayItem file;
    EXPECT_TRUE(trayVocabulary({file}, 120).isEmpty());
}

TEST(AppModelLifecycle, AtRestNothingTicksEachSecond)
{
    AppModelHarness h;
    h.settings.setCalendarEnabled(true);
    h.model.start();
    h.advance(20);  // past the launch's check-in and what the start-up set going
    const std::size_t resting = h.scheduler.pendingCount();
    h.advance(30);
    EXPECT_EQ(h.scheduler.pendingCount(), resting);

    // Notifications expire by the second: the tick runs while the inbox holds one, and ends with it.
    h.model.pushBanner({"com.apple.MobileSMS", "Messages", "Ann", "hi"});
    h.scheduler.runPending();
    EXPECT_EQ(h.scheduler.pendingCount(), resting + 1);
    h.advance(12);
    EXPECT_TRUE(h.model.services().inbox().notifications().isEmpty());
    h.scheduler.runPending();
    EXPECT_EQ(h.scheduler.pendingCount(), resting);

    // A meeting 20 minutes ahead: its chip comes at its lead and goes at its end, each on a
    // deadline of its own.
    CalendarEventItem meeting;
    meeting.id = "standup";
    meeting.title = "Standup";
    meeting.startDate = h.scheduler.clock().wallNow().addSecs(1200);
    meeting.endDate = meeting.startDate.addSecs(600);
    meeting.meetingURL = QUrl("https://meet.example.com/abc");
    h.model.services().calendar().setEvents({meeting});
    h.scheduler.runPending();
    EXPECT_EQ(h.scheduler.pendingCount(), resting + 1) << "one deadline";
    h.advance(299.9);
    EXPECT_EQ(h.model.compactAccessory(), CompactAccessory::none);
    h.advance(0.2);
    EXPECT_EQ(h.model.compactAccessory(), CompactAccessory::calendarEvent);
    h.advance(1500);
    EXPECT_EQ(h.model.compactAccessory(), CompactAccessory::none);
    EXPECT_EQ(h.scheduler.pendingCount(), resting) << "no edge left to wait for";
}

TEST(AppModelLifecycle, SubscriptionsThatReshapeTheIsland)
{
    AppModelHarness h;
    h.model.start();
    h.scheduler.runPending();

    // The Drive client follows every assignment at once.
    h.settings.setCloudShareClientID("client");
    EXPECT_EQ(h.model.services().cloudShare().clientID, "client");

    // Excluded calendars reach the calendar service on a later turn.
    h.settings.setExcludedCalendarIDs({"work"});
    EXPECT_TRUE(h.model.services().calendar().excludedCalendarIDs().isEmpty());
    h.scheduler.runPending();
    EXPECT_EQ(h.model.services().calendar().excludedCalendarIDs(), QSet<QString>{"work"});

    // Switching browser skins off closes a browser card with nothing left to show.
    h.model.services().frontmostApp().setApp(FrontmostApp{"org.mozilla.firefox", "Firefox", 3, {}});
    h.model.select(A::skin);
    h.scheduler.runPending();
    EXPECT_TRUE(h.model.services().frontmostApp().richBrowserUpdatesEnabled)
        << "tabs are read while the skin card shows";
    h.settings.setBrowserSkinsEnabled(false);
    h.scheduler.runPending();
    EXPECT_EQ(h.model.presentation(), P::compact());
    EXPECT_FALSE(h.model.services().frontmostApp().richBrowserUpdatesEnabled);

    // Turning the lock-screen feature off while locked ends the locked state.
    emit h.session.locked();
    ASSERT_EQ(h.model.compactAccessory(), CompactAccessory::locked);
    h.settings.setLockScreenEnabled(false);
    h.scheduler.runPending();
    EXPECT_FALSE(h.model.isScreenLocked());
    EXPECT_FALSE(h.model.services().weather().isRunning());
    EXPECT_NE(h.model.compactAccessory(), CompactAccessory::locked);
}

TEST(AppModelLifecycle, TrayItemLeavingEndsItsFlashAndQuickRevealWindow)
{
    AppModelHarness h;
    QFile file(h.dir.filePath("shot.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    h.model.services().shelf().addFiles({QUrl::fromLocalFile(file.fileName())});
    h.scheduler.runPending();
    ASSERT_TRUE(h.model.flashes().trayItem());
    ASSERT_TRUE(h.model.flashes().isInCaptureWindow());

    h.model.services().shelf().setItems({});
    h.scheduler.runPending();
    EXPECT_FALSE(h.model.flashes().trayItem());
    EXPECT_FALSE(h.model.flashes().isInCaptureWindow());
    EXPECT_EQ(h.model.compactAccessory(), CompactAccessory::none);
}

TEST(AppModelLifecycle, DownloadsRefreshTheAccessoryOnlyWhenTheyStartOrEnd)
{
    AppModelHarness h;
    h.scheduler.runPending();
    int changes = 0;
    QObject::connect(&h.model, &AppModel::compactAccessoryChanged, [&] { ++changes; });
    h.model.services().downloads().setActive(DownloadProgress{100, 1});
    h.scheduler.runPending();
    EXPECT_EQ(h.model.compactAccessory(), CompactAccessory::download);
    h.model.services().downloads().setActive(DownloadProgress{200, 1});
    h.scheduler.runPending();
    h.model.services().downloads().setActive(std::nullopt);
    h.scheduler.runPending();
    EXPECT_EQ(h.model.compactAccessory(), CompactAccessory::none);
    EXPECT_EQ(changes, 2);
}
