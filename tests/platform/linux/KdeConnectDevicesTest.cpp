#include "platform/linux/KdeConnectDevices.h"
#include "platform/linux/DeviceLinks.h"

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

constexpr auto kDaemon = "/modules/kdeconnect";

// KDE Connect's daemon as python3-dbusmock plays it on a private bus, started with `parameters`
// (the template's JSON), and the link under test on a connection of its own.
class KdeConnectDevicesTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        link.reset();
        stopDBusMock(daemon);
        QDBusConnection::disconnectFromBus("kdeconnect-test");
    }

    // False (the test then skips or fails) when the bus or the daemon does not start.
    bool start(const QString& parameters)
    {
        if (!bus.isRunning()) {
            skip = bus.error();
            return false;
        }
        client = QDBusConnection::connectToBus(bus.address(), "kdeconnect-test");
        link = std::make_unique<KdeConnectDevices>(client);
        const DBusMockStart started = startDBusMock(
            daemon, bus.address(), KdeConnectDevices::service,
            {"--template", QStringLiteral(LUMEVA_TEST_DATA "/../support/dbusmock/kdeconnect.py"), "-p", parameters},
            client);
        if (started.missing) skip = started.error;
        error = started.error;
        return started.ok();
    }
    bool mock(const QString& path, const QString& method, const QVariantList& arguments)
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(KdeConnectDevices::service, path, "org.freedesktop.DBus.Mock", method);
        call.setArguments(arguments);
        return client.call(call).type() == QDBusMessage::ReplyMessage;
    }
    // How many times the device's share plugin was called with `method`.
    qsizetype calls(const QString& id, const QString& method)
    {
        return mockMethodCalls(client, KdeConnectDevices::service,
                               QStringLiteral("/modules/kdeconnect/devices/%1/share").arg(id), method)
            .size();
    }
    // Shares `files` with `id` and waits for the answer.
    std::optional<std::optional<QString>> shareAndWait(const QString& id, const QList<QUrl>& files)
    {
        std::optional<std::optional<QString>> answer;
        QObject context;
        link->share(id, files, &context, [&](const std::optional<QString>& failure) { answer = failure; });
        if (!QTest::qWaitFor([&] { return answer.has_value(); }, 5000)) return std::nullopt;
        return answer;
    }
    bool waitForDevices(int count)
    {
        return QTest::qWaitFor([&] { return link->devices().size() == count; }, 5000);
    }

    PrivateSessionBus bus;
    QDBusConnection client{QString()};
    std::unique_ptr<KdeConnectDevices> link;
    QProcess daemon;
    QString skip, error;
    const QList<QUrl> files{QUrl::fromLocalFile("/home/ada/a report.pdf"), QUrl::fromLocalFile("/home/ada/b.png")};
};

TEST_F(KdeConnectDevicesTest, ADaemonWithShareUrlsTakesTheFilesInOneCallAndItsRefusalIsTheReason)
{
    if (!start(R"({"refusal": "The phone is busy"})")) {
        if (!skip.isEmpty()) GTEST_SKIP() << skip.toStdString();
        FAIL() << error.toStdString();
    }
    QSignalSpy changes(link.get(), &NearbyDevices::devicesChanged);
    ASSERT_TRUE(mock(kDaemon, "AddDevice", {"pixel_7", "  Pixel\n7  ", true, true}));
    ASSERT_TRUE(waitForDevices(1));
    EXPECT_EQ(link->devices(), (QList<NearbyDevice>{{"pixel_7", "Pixel 7"}})) << "the name on one line";

    EXPECT_EQ(shareAndWait("pixel_7", files),
              std::optional<std::optional<QString>>(QStringLiteral("The phone is busy")));
    EXPECT_EQ(calls("pixel_7", "shareUrls"), 1);
    EXPECT_EQ(calls("pixel_7", "shareUrl"), 0);

    // A device that is not offered is never asked.
    EXPECT_EQ(shareAndWait("tab_s9", files),
              std::optional<std::optional<QString>>(QStringLiteral("The device cannot take these items.")));

    // Out of reach, then back: followed through the daemon's signals.
    ASSERT_TRUE(mock(kDaemon, "SetReachable", {"pixel_7", false}));
    ASSERT_TRUE(waitForDevices(0));
    ASSERT_TRUE(mock(kDaemon, "SetReachable", {"pixel_7", true}));
    ASSERT_TRUE(waitForDevices(1));

    // The daemon quits: nothing is in reach.
    ASSERT_TRUE(stopDBusMock(daemon));
    ASSERT_TRUE(waitForDevices(0));
    EXPECT_GE(changes.count(), 4);
}

TEST_F(KdeConnectDevicesTest, AnOlderDaemonGetsOneUrlACallAndNamesTrustPaired)
{
    if (!start(R"({"legacy": true})")) {
        if (!skip.isEmpty()) GTEST_SKIP() << skip.toStdString();
        FAIL() << error.toStdString();
    }
    ASSERT_TRUE(mock(kDaemon, "AddDevice", {"old_phone", "Old Phone", true, true}));
    ASSERT_TRUE(mock(kDaemon, "AddDevice", {"unpaired", "Unpaired", true, false}));
    ASSERT_TRUE(waitForDevices(1));
    EXPECT_EQ(link->devices().constFirst().id, "old_phone");
    const auto answer = shareAndWait("old_phone", files);
    ASSERT_TRUE(answer.has_value()) << "answered";
    EXPECT_EQ(*answer, std::nullopt) << "taken";
    EXPECT_EQ(calls("old_phone", "shareUrl"), 2);
}

TEST(DeviceLink, OnlyPlainIdsNameObjectsAndTextsAreBounded)
{
    struct Case {
        QString id;
        bool plain;
    };
    const Case cases[] = {
        {"a1b2_c3", true},
        {"", false},
        {"../x", false},
        {"a-b", false},
        {"a/b", false},
        {QString(128, 'a'), true},
        {QString(129, 'a'), false},
        {"é", false},
    };
    for (const Case& c : cases) EXPECT_EQ(deviceLink::isPlainId(c.id), c.plain) << c.id.toStdString();
    EXPECT_EQ(deviceLink::shown(" a\tb\n", 10), "a b");
    EXPECT_EQ(deviceLink::shown(QString(100, 'x'), 10), QString(9, 'x') + QChar(0x2026));
    EXPECT_EQ(deviceLink::shown(QStringLiteral("a\u0007b"), 10), "ab") << "printable only";
    EXPECT_EQ(deviceLink::shown(QStringLiteral("a \u0008 b\u0007 "), 10), "a b") << "no space left doubled";
}

}  // namespace
