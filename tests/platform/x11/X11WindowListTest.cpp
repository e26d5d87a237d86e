#include "platform/x11/X11WindowList.h"

#include "support/PrivateXServer.h"
#include "support/TestWindowClient.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace {

class X11WindowListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.isRunning()) GTEST_SKIP() << "no private X server: " << server.error().toStdString();
        client.emplace(server.displayName());
        ASSERT_TRUE(client->isOpen());
        list.emplace(server.displayName());
        ASSERT_TRUE(list->isAvailable());
    }

    // Waits until the listed titles are `titles`, in order.
    bool waitForTitles(const QStringList& titles)
    {
        return QTest::qWaitFor(
            [&] {
                QStringList seen;
                for (const ListedWindow& window : list->windows()) seen.append(window.title.value_or(u"-"_qs));
                return seen == titles;
            },
            5000);
    }

    PrivateXServer server;
    std::optional<TestWindowClient> client;
    std::optional<X11WindowList> list;
};

TEST_F(X11WindowListTest, FollowsTheClientListAndEachWindowsTitleAndIdentity)
{
    const xcb_window_t zoom = client->create({.wmClass = "zoom", .pid = 4242, .title = "Zoom Meeting"});
    const xcb_window_t chrome = client->create({.wmClass = "Google-chrome", .pid = 77, .title = "New Tab"});
    // A window the window manager does not list is not a client.
    client->create({.wmClass = "Unlisted", .title = "Hidden"});
    client->setClientList({zoom, chrome});
    ASSERT_TRUE(waitForTitles({"Zoom Meeting", "New Tab"}));
    EXPECT_EQ(list->windows().at(0), (ListedWindow{zoom, {"zoom", "zoom", 4242}, "Zoom Meeting"}));
    EXPECT_EQ(list->windows().at(1).identity, (WindowIdentity{"Google-chrome", "google-chrome", 77}));

    // A retitle is followed without the list changing, and reported once.
    QSignalSpy changes(&*list, &WindowList::windowsChanged);
    client->setTitle(chrome, u"Meet - abc-defg-hij - Google Chrome"_qs);
    ASSERT_TRUE(waitForTitles({"Zoom Meeting", "Meet - abc-defg-hij - Google Chrome"}));
    EXPECT_EQ(changes.size(), 1);

    // A window that leaves the list is dropped, and a later retitle of it reports nothing.
    client->setClientList({chrome});
    ASSERT_TRUE(waitForTitles({"Meet - abc-defg-hij - Google Chrome"}));
    changes.clear();
    client->setTitle(zoom, u"Zoom"_qs);
    client->setTitle(chrome, u"Other"_qs);
    ASSERT_TRUE(waitForTitles({"Other"}));
    EXPECT_EQ(changes.size(), 1);

    client->destroy(chrome);
    client->setClientList({});
    EXPECT_TRUE(waitForTitles({}));
}

}  // namespace
