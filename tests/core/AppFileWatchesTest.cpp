#include "agents/AgentPermissionService.h"
#include "agents/AgentSessions.h"
#include "calendar/CalendarFileStore.h"
#include "foundation/VirtualScheduler.h"
#include "platform/linux/InotifyFileWatch.h"
#include "foundation/LocalTimeZone.h"
#include "platform/linux/VideoNodeUse.h"
#include "sensing/DownloadsMonitor.h"
#include "tray/ScreenCaptureMonitor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>
#include <optional>

// A busy desktop leaves a program few inotify instances, if any: the app takes one for all it
// watches, whoever watches what.
TEST(AppFileWatches, EveryWatchOfTheAppSharesOneInotifyInstance)
{
    QTemporaryDir home;
    for (const char* folder : {".claude/projects/-home-sam-code", ".codex/sessions", "Downloads", "Screenshots", "etc",
                               "dev", "cal", "permissions"})
        ASSERT_TRUE(QDir(home.path()).mkpath(folder));
    ASSERT_TRUE(QFile::link("/usr/share/zoneinfo/Europe/Berlin", home.filePath("etc/localtime")));
    VirtualScheduler scheduler;
    const int before = InotifyFileWatch::processInstances();

    const std::optional<QByteArray> savedZone =
        qEnvironmentVariableIsSet("TZ") ? std::optional(qgetenv("TZ")) : std::nullopt;
    qunsetenv("TZ");
    {
        LocalTimeZone zone(scheduler, home.filePath("etc"));
        VideoNodeUse cameras(home.filePath("dev"));
        EXPECT_TRUE(cameras.start());
        CalendarFileStore calendars(
            scheduler,
            {home.filePath("evolution/calendar"), home.filePath("evolution/sources"), {home.filePath("cal/work.ics")}});
        calendars.refresh({});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !calendars.isReading(); }, 5000));
        AgentSessions sessions(scheduler, home.path(), AgentSessions::Threading::inlined);
        sessions.start();
        EXPECT_TRUE(sessions.isWatching());
        AgentPermissionService permissions(scheduler, {home.path(), home.filePath("permissions")});
        permissions.start();
        DownloadsMonitor downloads(scheduler, home.filePath("Downloads"));
        downloads.start();
        ScreenCaptureMonitor captures(scheduler);
        captures.configuredFolder = [&] { return home.filePath("Screenshots"); };
        captures.start();

        EXPECT_EQ(InotifyFileWatch::processInstances(), before + 1);
    }
    if (savedZone) {
        qputenv("TZ", *savedZone);
    } else {
        qunsetenv("TZ");
    }
    tzset();
    EXPECT_EQ(InotifyFileWatch::processInstances(), before);
}
