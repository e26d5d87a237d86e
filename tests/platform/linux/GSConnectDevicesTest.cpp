#include "platform/linux/GSConnectDevices.h"

#include "platform/linux/DeviceLinks.h"
#include "platform/linux/KdeConnectDevices.h"
#include "support/DBusMock.h"
#include "support/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <optional>

namespace {

using Answer = std::optional<std::optional<QString>>;

// GSConnect as python3-dbusmock plays it on a private bus, started with `parameters` (the
// template's JSON), and the desktop's device links on a connection of their own: KDE Connect's,
// whose daemon does not run, and GSConnect's.
class GSConnectDevicesTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        links.reset();
        stopDBusMock(daemon);
        QDBusConnection::disconnectFromBus("gsconnect-test");
    }

    // False (the test then skips or fails) when the bus or the daemon does not start.
    bool start(const QString& parameters = QStringLiteral("{}"))
    {
        if (!bus.isRunning()) {
            skip = bus.error();
            return false;
        }
        client = QDBusConnection::connectToBus(bus.address(), "gsconnect-test");
        // Made as the app makes them: each link at the first follow().
        std::vector<DeviceLinks::Maker> both;
        both.emplace_back([this] { return std::make_unique<KdeConnectDevices>(client); });
        both.emplace_back([this] {
            ++made;
            return std::make_unique<GSConnectDevices>(client);
        });
        links = std::make_unique<DeviceLinks>(std::move(both));
        EXPECT_EQ(made, 0) << "no link is made before it is followed";
        links->follow();
        links->follow();
        EXPECT_EQ(made, 1) << "each link is made once";
        const DBusMockStart started = startDBusMock(
            daemon, bus.address(), GSConnectDevices::service,
            {"--template", QStringLiteral(LUMEVA_TEST_DATA "/../support/dbusmock/gsconnect.py"), "-p", parameters},
            client);
        if (started.missing) skip = started.error;
        error = started.error;
        return started.ok();
    }
    QDBusMessage mock(const QString& method, const QVariantList& arguments)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(GSConnectDevices::service, GSConnectDevices::root,
                                                           "org.freedesktop.DBus.Mock", method);
        call.setArguments(arguments);
        return client.call(call);
    }
    QStringList sharedTo(const QString& id) { return mock("SharedFiles", {id}).arguments().value(0).toStringList(); }
    Answer shareAndWait(const QString& id, const QList<QUrl>& files)
    {
        Answer answer;
        QObject context;
        links->share(id, files, &context, [&](const std::optional<QString>& failure) { answer = failure; });
        if (!QTest::qWaitFor([&] { return answer.has_value(); }, 5000)) return std::nullopt;
        return answer;
    }
    bool waitForDevices(int count)
    {
        return QTest::qWaitFor([&] { return links->devices().size() == count; }, 5000);
    }

    PrivateSessionBus bus;
    QDBusConnection client{QString()};
    std::unique_ptr<DeviceLinks> links;
    int made = 0;
    QProcess daemon;
    QString skip, error;
    const QList<QUrl> files{QUrl::fromLocalFile("/home/ada/a report.pdf"), QUrl::fromLocalFile("/home/ada/b.png")};
};

TEST_F(GSConnectDevicesTest, ConnectedPairedDevicesThatShareFilesAreOfferedAndTakeEachFile)
{
    if (!start()) {
        if (!skip.isEmpty()) GTEST_SKIP() << skip.toStdString();
        FAIL() << error.toStdString();
    }
    QSignalSpy changes(links.get(), &NearbyDevices::devicesChanged);
    struct Device {
        const char* id;
        const char* name;
        bool connected, paired, shares;
    };
    const Device added[] = {
        {"away", "Away", false, true, true},         {"stranger", "Stranger", true, false, true},
        {"no_share", "No Share", true, true, false}, {"pixel_7", "  Pixel\n7 ", true, true, true},
        {"tab_s9", "Tab", true, true, true},
    };
    for (const Device& d : added) {
        ASSERT_EQ(mock("AddDevice", {d.id, d.name, d.connected, d.paired, d.shares}).type(), QDBusMessage::ReplyMessage)
            << d.id;
    }
    ASSERT_TRUE(waitForDevices(2));
    EXPECT_EQ(links->devices(), (QList<NearbyDevice>{{"pixel_7", "Pixel 7"}, {"tab_s9", "Tab"}}))
        << "connected, paired and taking files; by name, each on one line";

    const Answer sent = shareAndWait("pixel_7", files);
    ASSERT_TRUE(sent.has_value()) << "answered";
    EXPECT_EQ(*sent, std::nullopt) << "taken";
    EXPECT_EQ(sharedTo("pixel_7"), (QStringList{"file:///home/ada/a%20report.pdf", "file:///home/ada/b.png"}));
    EXPECT_EQ(shareAndWait("no_share", files), Answer(QStringLiteral("The device cannot take these items.")))
        << "a device that is not offered is never asked";
    EXPECT_TRUE(sharedTo("no_share").isEmpty());

    // Out of reach and back, a device removed: followed through the daemon's signals.
    ASSERT_EQ(mock("SetConnected", {"pixel_7", false}).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(waitForDevices(1));
    ASSERT_EQ(mock("SetConnected", {"pixel_7", true}).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(waitForDevices(2));
    ASSERT_EQ(mock("RemoveDevice", {"tab_s9"}).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(waitForDevices(1));

    // The daemon quits: nothing is in reach, and nothing can be sent.
    ASSERT_TRUE(stopDBusMock(daemon));
    ASSERT_TRUE(waitForDevices(0));
    EXPECT_EQ(shareAndWait("pixel_7", files), Answer(QStringLiteral("The device cannot take these items.")));
    EXPECT_GE(changes.count(), 5);
}

TEST_F(GSConnectDevicesTest, TheDaemonsRefusalIsTheReason)
{
    if (!start(R"({"refusal": "The phone is\nbusy"})")) {
        if (!skip.isEmpty()) GTEST_SKIP() << skip.toStdString();
        FAIL() << error.toStdString();
    }
    ASSERT_EQ(mock("AddDevice", {"pixel_7", "Pixel 7", true, true, true}).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(waitForDevices(1));
    EXPECT_EQ(shareAndWait("pixel_7", files), Answer(QStringLiteral("The phone is busy")));
    EXPECT_TRUE(sharedTo("pixel_7").isEmpty());
}

}  // namespace
