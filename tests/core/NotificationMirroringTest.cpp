// Notifications posted by the desktop's programs, from the bus to the island's inbox and its
// compact accessory.
#include "support/AppModelHarness.h"
#include "support/DBusMock.h"
#include "support/PrivateSessionBus.h"

#include "notifications/NotificationBannerObserver.h"
#include "notifications/NotificationInboxService.h"
#include "platform/linux/BusNotificationMonitor.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using C = CompactAccessory;

namespace {

constexpr int kWaitMs = 5000;

QStringList senders(AppModel& model)
{
    QStringList names;
    for (const IslandNotification& notification : model.services().inbox().notifications())
        names.append(notification.sender);
    return names;
}

}  // namespace

TEST(NotificationMirroring, MessagingClientsReachTheInboxAndTheCompactIslandOthersDoNot)
{
    AppModelHarness h;
    h.model.start();
    ASSERT_TRUE(h.model.services().notificationObserver().isListening());

    struct Post {
        PostedNotification posted;
        const char* sender;  // who reaches the inbox; none when nobody does
    };
    const Post posts[] = {
        {{"Slack", "com.slack.Slack", "Bob", "hi"}, nullptr},
        {{"Telegram Desktop", "org.telegram.desktop", "Cy", "yo"}, nullptr},
        {{"ZapZap", "com.rtosta.zapzap", "Ada", "hello\nthere"}, "Ada"},
        {{"Chats", "sm.puri.Chatty", "Dee", "sms"}, "Dee"},
        {{"wasistlos", "", "Eve", "hey"}, "Eve"},
    };
    QStringList expected;
    for (const Post& post : posts) {
        h.notificationMonitor.post(post.posted);
        if (post.sender) expected.prepend(QString::fromUtf8(post.sender));
        EXPECT_EQ(senders(h.model), expected) << post.posted.appName.toStdString();
    }
    const IslandNotification ada = h.model.services().inbox().notifications().back();
    EXPECT_EQ(ada.bundleID, "com.rtosta.zapzap");
    EXPECT_EQ(ada.appName, "ZapZap");
    EXPECT_EQ(ada.message, "hello there");
    EXPECT_EQ(h.model.compactAccessory(), C::notifications);

    h.advance(11);
    EXPECT_TRUE(h.model.services().inbox().notifications().isEmpty());
    EXPECT_EQ(h.model.compactAccessory(), C::none) << "at rest again";
}

TEST(NotificationMirroring, AMonitorTheBusRefusedIsTriedAgainAtTheNextChoiceOfBackend)
{
    AppModelHarness h;
    h.notificationMonitor.refuses = true;
    h.model.start();
    EXPECT_EQ(h.notificationMonitor.starts, 1);
    h.notificationMonitor.refuses = false;
    h.advance(14);
    EXPECT_EQ(h.notificationMonitor.starts, 1) << "unavailable until then";
    h.advance(1);
    EXPECT_EQ(h.notificationMonitor.starts, 2);
    EXPECT_TRUE(h.model.services().notificationObserver().isListening());

    h.notificationMonitor.drop();
    h.advance(15);
    EXPECT_TRUE(h.model.services().notificationObserver().isListening());
    EXPECT_EQ(h.notificationMonitor.starts, 3);
}

TEST(NotificationMirroring, ListeningAddsNoTimer)
{
    AppModelHarness on;
    AppModelHarness off;
    off.settings.setNotificationsEnabled(false);
    on.model.start();
    off.model.start();
    on.scheduler.runPending();
    off.scheduler.runPending();
    EXPECT_TRUE(on.model.services().notificationObserver().isListening());
    EXPECT_EQ(on.scheduler.pendingCount(), off.scheduler.pendingCount());
}

TEST(NotificationMirroring, SendersWithoutAPictureAreLookedUpInTheAddressBooksOncePerName)
{
    AppModelHarness h;
    h.model.start();
    h.scheduler.runPending();
    QImage photo(8, 8, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    h.addressBooks.photos.insert("Ann Lee", photo);
    const auto newest = [&] { return h.model.services().inbox().notifications().front(); };

    h.notificationMonitor.post({"WhatsApp", "", "Ann Lee", "hi"});
    EXPECT_EQ(h.addressBooks.asked, QStringList{"Ann Lee"});
    EXPECT_TRUE(newest().contactImage.isNull()) << "initials until the books answer";
    h.notificationMonitor.post({"WhatsApp", "", "Bob", "yo"});
    h.addressBooks.answer();
    const QList<IslandNotification> inbox = h.model.services().inbox().notifications();
    ASSERT_EQ(inbox.size(), 2);
    EXPECT_TRUE(inbox[0].contactImage.isNull()) << "Bob has no photo";
    EXPECT_EQ(inbox[1].contactImage, photo) << "Ann's entry shows the photo found";

    // Found and missed names alike are not looked up again; a carried picture is not looked up.
    h.notificationMonitor.post({"WhatsApp", "", " Ann Lee\t", "again"});
    h.notificationMonitor.post({"WhatsApp", "", "Bob", "again"});
    QImage carried(4, 4, QImage::Format_RGB32);
    carried.fill(Qt::red);
    PostedNotification withPicture{"WhatsApp", "", "Cy", "pic"};
    withPicture.image = carried;
    h.notificationMonitor.post(withPicture);
    EXPECT_TRUE(h.addressBooks.asked.isEmpty());
    EXPECT_EQ(h.model.services().inbox().notifications()[0].contactImage, carried);
    EXPECT_EQ(h.model.services().inbox().notifications()[2].contactImage, photo) << "from the cache at once";
}

// The notification server of a desktop on a private session bus (python-dbusmock's), the app's
// monitor listening to it and the model running; programs post through the desktop's tools.
class NotificationMirroringOnTheBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bus.isRunning()) GTEST_SKIP() << bus.error().toStdString();
        watch = QDBusConnection::connectToBus(bus.address(), kWatch);
        const DBusMockStart started = startDBusMock(server, bus.address(), "org.freedesktop.Notifications",
                                                    {"--template", "notification_daemon"}, watch);
        if (started.missing) GTEST_SKIP() << started.error.toStdString();
        ASSERT_TRUE(started.ok()) << started.error.toStdString();
        monitor = std::make_unique<BusNotificationMonitor>(bus.address());
        harness = std::make_unique<AppModelHarness>(HarnessSources{.notifications = monitor.get()});
        harness->model.start();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return harness->model.services().notificationObserver().isListening(); }, kWaitMs));
    }

    void TearDown() override
    {
        if (harness) harness->model.stop();
        harness.reset();
        monitor.reset();
        QDBusConnection::disconnectFromBus(kWatch);
        if (server.state() != QProcess::NotRunning) stopDBusMock(server);
    }

    // Runs `tool` on the private bus; what it printed.
    QString run(const QString& tool, const QStringList& arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
        process.setProcessEnvironment(environment);
        process.start(tool, arguments);
        EXPECT_TRUE(process.waitForFinished(kWaitMs)) << tool.toStdString();
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    AppModel& model() { return harness->model; }

    static constexpr const char* kWatch = "mirroring-watch";
    PrivateSessionBus bus;
    QDBusConnection watch{QString()};
    QProcess server;
    std::unique_ptr<BusNotificationMonitor> monitor;
    std::unique_ptr<AppModelHarness> harness;
};

// The same through the session bus: the desktop's notification tool posting.
TEST_F(NotificationMirroringOnTheBus, ANotificationToolPostReachesTheIsland)
{
    const QString notifySend = QStandardPaths::findExecutable("notify-send");
    if (notifySend.isEmpty()) GTEST_SKIP() << "notify-send is not installed (tools/setup.sh installs libnotify-bin)";
    run(notifySend, {"-a", "WhatsApp", "Ada", "hello"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model().services().inbox().notifications().isEmpty(); }, kWaitMs));
    EXPECT_EQ(senders(model()), QStringList{"Ada"});
    EXPECT_EQ(model().services().inbox().notifications().front().message, "hello");
    EXPECT_EQ(model().compactAccessory(), C::notifications);

    run(notifySend, {"-a", "Slack", "Bob", "hi"});
    run(notifySend, {"-a", "WhatsApp", "Cy", "last"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return model().services().inbox().notifications().size() == 2; }, kWaitMs));
    EXPECT_EQ(senders(model()), (QStringList{"Cy", "Ada"})) << "Slack's post changes nothing";
}

// Two "ok" messages a moment apart, as a chat client posts them through the desktop's
// notification library, are two messages; a post that replaces one of them (by the id the
// server gave it, as Chromium posts a page's later notifications) is no third: its text is the
// entry's new text. Once that entry has left the inbox, a replacement is a message again.
TEST_F(NotificationMirroringOnTheBus, TwoLikeMessagesAreTwoAndAReplacementReplacesTheText)
{
    const QString notifySend = QStandardPaths::findExecutable("notify-send");
    if (notifySend.isEmpty()) GTEST_SKIP() << "notify-send is not installed (tools/setup.sh installs libnotify-bin)";
    const auto messages = [&] {
        QStringList texts;
        for (const IslandNotification& notification : model().services().inbox().notifications())
            texts.append(notification.message);
        return texts;
    };
    // -p prints the notification's id.
    const QString first = run(notifySend, {"-p", "-a", "WhatsApp", "Ada", "on my way"});
    harness->advance(1.5);
    run(notifySend, {"-p", "-a", "WhatsApp", "Ada", "on my way"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return model().services().inbox().notifications().size() == 2; }, kWaitMs));
    EXPECT_EQ(senders(model()), (QStringList{"Ada", "Ada"}));

    ASSERT_FALSE(first.isEmpty());
    run(notifySend, {"-p", "-a", "WhatsApp", "-r", first, "Ada", "on my way (5 min)"});
    run(notifySend, {"-p", "-a", "WhatsApp", "Bob", "last"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return senders(model()).contains("Bob"); }, kWaitMs));
    EXPECT_EQ(senders(model()), (QStringList{"Bob", "Ada", "Ada"}));
    EXPECT_EQ(messages(), (QStringList{"last", "on my way", "on my way (5 min)"}));

    // Replaced again, by the id the first post keeps.
    run(notifySend, {"-p", "-a", "WhatsApp", "-r", first, "Ada", "here"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages().contains("here"); }, kWaitMs));
    EXPECT_EQ(messages(), (QStringList{"last", "on my way", "here"}));

    harness->advance(12);
    ASSERT_TRUE(model().services().inbox().notifications().isEmpty());
    run(notifySend, {"-p", "-a", "WhatsApp", "-r", first, "Ada", "at the door"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model().services().inbox().notifications().isEmpty(); }, kWaitMs));
    EXPECT_EQ(messages(), QStringList{"at the door"});
}

// GNOME Shell's server hands each post on to a helper of its own with a Notify call of its own:
// that call is no second message; a program's post is one.
TEST(NotificationMirroringOnABus, APostTheServerPassesOnIsNoSecondMessage)
{
    PrivateSessionBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << bus.error().toStdString();
    QDBusConnection server = QDBusConnection::connectToBus(bus.address(), "passing-server");
    QDBusConnection helper = QDBusConnection::connectToBus(bus.address(), "passing-helper");
    QDBusConnection program = QDBusConnection::connectToBus(bus.address(), "passing-program");
    ASSERT_TRUE(server.registerService("org.freedesktop.Notifications"));
    BusNotificationMonitor monitor(bus.address());
    AppModelHarness h(HarnessSources{.notifications = &monitor});
    h.model.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.model.services().notificationObserver().isListening(); }, kWaitMs));
    const auto notify = [](QDBusConnection& from, const QString& to, const QString& sender, const QString& text) {
        QDBusMessage call = QDBusMessage::createMethodCall(to, "/org/freedesktop/Notifications",
                                                           "org.freedesktop.Notifications", "Notify");
        call.setArguments({QStringLiteral("WhatsApp"), 0u, QString(), sender, text, QStringList(), QVariantMap(), -1});
        from.send(call);
    };
    notify(program, "org.freedesktop.Notifications", "Ada", "on my way");
    notify(server, helper.baseService(), "Ada", "on my way");
    notify(program, "org.freedesktop.Notifications", "Bob", "last");
    ASSERT_TRUE(QTest::qWaitFor([&] { return senders(h.model).contains("Bob"); }, kWaitMs));
    EXPECT_EQ(senders(h.model), (QStringList{"Bob", "Ada"}));
    h.model.stop();
    for (const char* name : {"passing-server", "passing-helper", "passing-program"})
        QDBusConnection::disconnectFromBus(name);
}

// The sender's picture a post carries: a file named as the app icon (notify-send -i) or raw
// pixels in the "image-data" hint. Pixels that do not add up leave the initials.
TEST_F(NotificationMirroringOnTheBus, TheSendersPictureAPostCarriesShowsInTheInbox)
{
    const QString notifySend = QStandardPaths::findExecutable("notify-send");
    const QString gdbus = QStandardPaths::findExecutable("gdbus");
    if (notifySend.isEmpty() || gdbus.isEmpty())
        GTEST_SKIP()
            << "notify-send or gdbus is not installed (tools/setup.sh installs libnotify-bin and libglib2.0-bin)";

    QTemporaryDir dir;
    const QString photo = dir.filePath("ann.png");
    QImage red(96, 96, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(photo));

    const auto newest = [&](const QString& sender) -> std::optional<IslandNotification> {
        const auto& inbox = model().services().inbox().notifications();
        if (inbox.isEmpty() || inbox.front().sender != sender) return std::nullopt;
        return inbox.front();
    };
    const auto notify = [&](const char* sender, const QString& hints) {
        run(gdbus, {"call", "--session", "--dest", "org.freedesktop.Notifications", "--object-path",
                    "/org/freedesktop/Notifications", "--method", "org.freedesktop.Notifications.Notify", "WhatsApp",
                    "0", "", sender, "hi", "[]", hints, "5000"});
    };

    run(notifySend, {"-a", "WhatsApp", "-i", photo, "Ann", "hi"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return newest("Ann").has_value(); }, kWaitMs));
    const QImage shown = newest("Ann")->contactImage;
    ASSERT_FALSE(shown.isNull()) << "the photo named as the icon";
    EXPECT_EQ(shown.size(), QSize(96, 96));
    EXPECT_EQ(QColor(shown.pixel(48, 48)), QColor(Qt::red));

    // 2 × 2 pixels, three channels, rows padded to 8 bytes: blue, green / white, black.
    notify("Bo",
           "{'image-data': <(2, 2, 8, false, 8, 3, [byte 0, 0, 255, 0, 255, 0, 9, 9, "
           "255, 255, 255, 0, 0, 0])>}");
    ASSERT_TRUE(QTest::qWaitFor([&] { return newest("Bo").has_value(); }, kWaitMs));
    const QImage pixels = newest("Bo")->contactImage;
    ASSERT_EQ(pixels.size(), QSize(2, 2));
    EXPECT_EQ(QColor(pixels.pixel(0, 0)), QColor(Qt::blue));
    EXPECT_EQ(QColor(pixels.pixel(1, 0)), QColor(Qt::green));
    EXPECT_EQ(QColor(pixels.pixel(0, 1)), QColor(Qt::white));
    EXPECT_EQ(QColor(pixels.pixel(1, 1)), QColor(Qt::black));

    // A row stride the bytes do not fill, and a file that is no image: initials.
    notify("Cy", "{'image-data': <(2, 2, 8, false, 8, 3, [byte 0, 0, 255, 0, 255, 0, 9, 9, 255])>}");
    ASSERT_TRUE(QTest::qWaitFor([&] { return newest("Cy").has_value(); }, kWaitMs));
    EXPECT_TRUE(newest("Cy")->contactImage.isNull());
    notify("Di", QStringLiteral("{'image-path': <'%1'>}").arg(dir.filePath("missing.png")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return newest("Di").has_value(); }, kWaitMs));
    EXPECT_TRUE(newest("Di")->contactImage.isNull());
}
