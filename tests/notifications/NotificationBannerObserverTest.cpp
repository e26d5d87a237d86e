#include "notifications/NotificationBannerObserver.h"

#include "platform/NotificationMonitor.h"
#include "platform/fakes/FakeNotificationMonitor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

PostedNotification post(const char* app, const char* summary, const char* body, const char* entry = "")
{
    return {QString::fromUtf8(app), QString::fromUtf8(entry), QString::fromUtf8(summary), QString::fromUtf8(body)};
}

class NotificationBannerObserverTest : public ::testing::Test {
protected:
    NotificationBannerObserverTest()
    {
        observer.onNotification = [this](const CapturedBanner& banner) { reported.push_back(banner); };
    }

    FakeNotificationMonitor monitor;
    NotificationBannerObserver observer{&monitor};
    std::vector<CapturedBanner> reported;
};

}  // namespace

TEST_F(NotificationBannerObserverTest, APostBecomesABannerWithItsFallbacks)
{
    struct Case {
        PostedNotification posted;
        std::optional<CapturedBanner> expected;
    };
    const Case cases[] = {
        {post("ZapZap", "Ada", "hello", "com.rtosta.zapzap"),
         CapturedBanner{"com.rtosta.zapzap", "ZapZap", "Ada", "hello"}},
        {post("WhatsApp", "", "hello"), CapturedBanner{"net.whatsapp.WhatsApp", "WhatsApp", "WhatsApp", "hello"}},
        {post("Some Chat", "Bo", "hi"), CapturedBanner{"", "Some Chat", "Bo", "hi"}},
        {post("", "", "hello"), CapturedBanner{"", "Notification", "Notification", "hello"}},
        {post("WhatsApp", "Ada", ""), std::nullopt},
        {post("WhatsApp", "Ada", " \t"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.posted.appName.toStdString() + " / " + c.posted.summary.toStdString());
        EXPECT_EQ(NotificationBannerObserver::banner(c.posted), c.expected);
    }
}

// Each Notify call is a message of its own, however like the one before it; a call that
// replaces an earlier notification (by the id the server answered its post with) updates that
// message, and one that replaces a notification never reported is nothing.
TEST_F(NotificationBannerObserverTest, EachPostIsReportedAndAReplacementUpdatesItsOwn)
{
    observer.start();
    PostedNotification first = post("WhatsApp", "Ada", "ok");
    first.call = ":1.7 12";
    monitor.post(first);
    monitor.post(post("WhatsApp", "Ada", "ok"));
    EXPECT_EQ(reported.size(), 2u);
    monitor.answer(":1.7 12", 7);

    PostedNotification stranger = post("WhatsApp", "Ada", "who?");
    stranger.replacesID = 8;
    monitor.post(stranger);
    EXPECT_EQ(reported.size(), 2u);

    PostedNotification update = post("WhatsApp", "Ada", "ok, see you");
    update.replacesID = 7;
    update.call = ":1.9 4";
    monitor.post(update);
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_EQ(reported.back().body, "ok, see you");
    EXPECT_EQ(reported.back().key, ":1.7 12");
    EXPECT_TRUE(reported.back().replaces);
    EXPECT_FALSE(reported.front().replaces);
    EXPECT_EQ(reported.front().key, ":1.7 12");
}

TEST_F(NotificationBannerObserverTest, ListensOnlyWhileRunning)
{
    monitor.post(post("WhatsApp", "Ada", "hello"));
    EXPECT_TRUE(reported.empty());
    EXPECT_FALSE(observer.isListening());

    observer.start();
    EXPECT_TRUE(observer.isListening());
    monitor.post(post("WhatsApp", "Ada", "hello"));
    observer.stop();
    EXPECT_FALSE(observer.isListening());
    EXPECT_EQ(monitor.state(), NotificationMonitor::State::stopped);
    monitor.post(post("WhatsApp", "Bob", "hi"));
    EXPECT_EQ(reported.size(), 1u);

    observer.start();
    monitor.post(post("WhatsApp", "Ada", "hello"));
    EXPECT_EQ(reported.size(), 2u) << "posted again after the stop";
}

TEST_F(NotificationBannerObserverTest, AFailedMonitorIsTriedAgainAtTheNextStartOnly)
{
    monitor.refuses = true;
    observer.start();
    EXPECT_TRUE(observer.isRunning());
    EXPECT_FALSE(observer.isListening());
    EXPECT_EQ(monitor.starts, 1);

    monitor.refuses = false;
    EXPECT_EQ(monitor.starts, 1) << "nothing retries on its own";
    observer.start();  // the owner's next choice of backend
    EXPECT_EQ(monitor.starts, 2);
    EXPECT_TRUE(observer.isListening());
    observer.start();
    EXPECT_EQ(monitor.starts, 2) << "a listening monitor is left alone";

    monitor.drop();
    EXPECT_FALSE(observer.isListening());
    observer.start();
    EXPECT_EQ(monitor.starts, 3);
    monitor.post(post("WhatsApp", "Ada", "hello"));
    EXPECT_EQ(reported.size(), 1u);
}

TEST(NotificationBannerObserverWithoutMonitor, RunsAndHearsNothing)
{
    NotificationBannerObserver observer;
    observer.start();
    EXPECT_TRUE(observer.isRunning());
    EXPECT_FALSE(observer.isListening());
    observer.setFocusSuppressionEnabled(true);
    EXPECT_TRUE(observer.isFocusSuppressionEnabled());
}
