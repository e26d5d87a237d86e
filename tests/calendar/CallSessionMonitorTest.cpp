#include "calendar/CallSessionMonitor.h"

#include "foundation/VirtualScheduler.h"

#include <gtest/gtest.h>

using Provider = CallSessionMonitor::Provider;

TEST(CallSessionProvider, ZoomIsOneProviderAndMeetDiffersByBrowser)
{
    EXPECT_EQ(Provider::zoom(), (Provider{Provider::Kind::zoom, QStringLiteral("ignored")}));
    EXPECT_EQ(Provider::googleMeet("com.google.Chrome"), Provider::googleMeet("com.google.Chrome"));
    EXPECT_NE(Provider::googleMeet("com.google.Chrome"), Provider::googleMeet("com.brave.Browser"));
    EXPECT_NE(Provider::googleMeet(""), Provider::zoom());
}

TEST(CallSessionMonitor, StopClearsTheSessionAndReportsOnlyWhenThereWasOne)
{
    VirtualScheduler scheduler;
    CallSessionMonitor monitor(scheduler);
    int changes = 0;
    monitor.onChange = [&] {
        EXPECT_FALSE(monitor.active().has_value());
        ++changes;
    };

    monitor.start();
    monitor.stop();
    EXPECT_EQ(changes, 0);

    monitor.start();
    CallSessionMonitor::Session session;
    session.title = QStringLiteral("Weekly sync");
    session.startedAt = scheduler.clock().wallNow();
    monitor.setActive(session);
    monitor.stop();
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(monitor.isRunning());
}
