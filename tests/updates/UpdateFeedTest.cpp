// The feed, the changelog and the push channel, against servers on 127.0.0.1 and the virtual
// scheduler.
#include "UpdateTestKit.h"

#include "foundation/VirtualScheduler.h"
#include "updates/CheckInService.h"
#include "updates/UpdatePushChannel.h"
#include "updates/UpdateService.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

namespace {

using updatetest::RecordingServer;

class UpdateFeed : public ::testing::Test {
protected:
    std::unique_ptr<UpdateService> makeService(QString base, QString pushHost = {})
    {
        UpdateService::Setup s;
        s.webServiceBase = [base] { return base; };
        s.pushHost = [pushHost] { return pushHost; };
        s.installation = UpdateInstallation::Installation{folder.filePath("none"), folder.filePath("none"), "1.4"};
        return std::make_unique<UpdateService>(scheduler, settings, std::move(s));
    }

    void feed(int status, const QByteArray& body) { server.routes["/version.json"] = {status, body}; }

    // Waits until `reply` has finished; the service has handled it by then.
    static void waitFor(QNetworkReply* reply)
    {
        ASSERT_NE(reply, nullptr);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        ASSERT_TRUE(finished.wait(5000));
    }
    void checkOnce(UpdateService& service) { waitFor(service.check()); }

    QTemporaryDir folder;
    SettingsStore settings{folder.filePath("state.ini")};
    VirtualScheduler scheduler;
    RecordingServer server;
};

TEST_F(UpdateFeed, ChecksAtStartEverySixHoursAndOnRequest)
{
    feed(200, R"({"version":"2.1","date":"May 4"})");
    auto service = makeService(server.base().toString());
    service->start();
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(server.requests()[0].target, "/version.json");
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->available().has_value(); }, 5000));
    EXPECT_EQ(service->available()->version, "2.1");
    EXPECT_EQ(service->available()->downloadURL, server.url("/download")) << "the download page stands in";
    EXPECT_TRUE(service->lastCheckedAt());

    scheduler.advance(UpdateService::feedInterval - 1);
    QTest::qWait(30);
    EXPECT_EQ(server.requests().size(), 1);
    scheduler.advance(1);
    ASSERT_TRUE(server.waitForRequests(2));
    service->check();
    ASSERT_TRUE(server.waitForRequests(3));
}

TEST_F(UpdateFeed, AnEmptyOrUnsafeAddressAsksNothing)
{
    for (const QString& base : {QString(), QStringLiteral("http://lumeva.example"), QStringLiteral("ftp://x")}) {
        SCOPED_TRACE(base.toStdString());
        auto service = makeService(base, base.isEmpty() ? QString() : QStringLiteral("ws://lumeva.example"));
        service->start();
        EXPECT_EQ(service->check(), nullptr);
        EXPECT_EQ(service->loadChangelog(), nullptr);
        QTest::qWait(30);
        EXPECT_EQ(scheduler.pendingCount(), 0u) << "no feed timer, no push socket";
        EXPECT_EQ(service->pushChannel(), nullptr);
    }
    EXPECT_EQ(server.connections(), 0);
}

TEST_F(UpdateFeed, AnswersThatDoNotCountChangeNothing)
{
    auto service = makeService(server.base().toString());
    feed(200, R"({"version":"2.1"})");
    checkOnce(*service);
    ASSERT_TRUE(service->available());
    const auto checkedAt = service->lastCheckedAt();

    for (const auto& [status, body] :
         QList<std::pair<int, QByteArray>>{{500, R"({"version":"9.0"})"}, {200, "not json"}, {200, "[1,2]"}}) {
        SCOPED_TRACE(body.toStdString());
        feed(status, body);
        checkOnce(*service);
        EXPECT_EQ(service->available()->version, "2.1");
        EXPECT_EQ(service->lastCheckedAt(), checkedAt);
    }

    // The running version, or a version that is no string: nothing newer on offer.
    for (const QByteArray& body : {QByteArray(R"({"version":"1.4"})"), QByteArray(R"({"version":2.5})")}) {
        feed(200, R"({"version":"2.1"})");
        checkOnce(*service);
        ASSERT_TRUE(service->available());
        feed(200, body);
        checkOnce(*service);
        EXPECT_EQ(service->available(), std::nullopt);
        EXPECT_TRUE(service->lastCheckedAt());
    }
}

TEST_F(UpdateFeed, APushNeverTakesAnOfferAway)
{
    auto service = makeService(server.base().toString());
    service->handleFeed(QJsonObject{{"version", "2.1"}}, false);
    service->handleFeed(QJsonObject{{"version", "1.2"}}, true);  // older than the running 1.4
    service->handleFeed(QJsonObject{{"date", "no version"}}, true);
    ASSERT_TRUE(service->available());
    EXPECT_EQ(service->available()->version, "2.1");
}

TEST_F(UpdateFeed, TheChangelogReplacesTheListOnlyWhenItReads)
{
    auto service = makeService(server.base().toString());
    const auto load = [&](int status, const QByteArray& body) {
        server.routes["/changelog.json"] = {status, body};
        waitFor(service->loadChangelog());
    };
    load(200, R"({"releases":[{"version":"2.1","date":"May 4","title":"Spring","notes":["One",2,"Two"]},)"
              R"({"title":"no version"},{"version":"2.0"}]})");
    const QList<UpdateService::Release> expected = {{"2.1", "May 4", "Spring", {"One", "Two"}}, {"2.0", "", "", {}}};
    EXPECT_EQ(service->releases(), expected);

    load(404, R"({"releases":[]})");
    EXPECT_EQ(service->releases(), expected);
    load(200, R"({"releases":[1]})");
    EXPECT_EQ(service->releases(), expected);
    load(200, R"({"releases":[]})");
    EXPECT_TRUE(service->releases().isEmpty());
}

// ---- The push channel --------------------------------------------------------------------

class PushChannel : public UpdateFeed {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(socketServer.listen(QHostAddress::LocalHost, 0));
        connect();
    }

    void connect()
    {
        QObject::connect(&socketServer, &QWebSocketServer::newConnection, &socketServer, [this] {
            while (QWebSocket* socket = socketServer.nextPendingConnection()) {
                socket->setParent(&socketServer);  // handed over without an owner
                clients.append(socket);
                paths.append(socket->requestUrl().path());
                QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                                 [this](const QString& text) { received.append(text); });
                QObject::connect(socket, &QWebSocket::disconnected, socket,
                                 [this, socket] { closeCodes.append(socket->closeCode()); });
            }
        });
    }

    QString host() const { return QStringLiteral("ws://127.0.0.1:%1").arg(socketServer.serverPort()); }
    bool waitForClients(qsizetype count)
    {
        return QTest::qWaitFor([&] { return clients.size() >= count; }, 5000);
    }

    // What the server saw; declared first, so the server and its sockets go before them.
    QList<QWebSocket*> clients;
    QStringList paths;
    QStringList received;
    QList<QWebSocketProtocol::CloseCode> closeCodes;
    QWebSocketServer socketServer{"push", QWebSocketServer::NonSecureMode};
};

TEST_F(PushChannel, OffersWhatTheServerPushesAndPings)
{
    auto service = makeService(QString(), host());
    service->start();
    ASSERT_TRUE(waitForClients(1));
    EXPECT_EQ(paths[0], "/connect");

    clients[0]->sendTextMessage("pong");  // no JSON object: ignored, the channel reads on
    clients[0]->sendTextMessage(R"({"version":"2.1","date":"May 4"})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->available().has_value(); }, 5000));
    EXPECT_EQ(service->available()->version, "2.1");
    clients[0]->sendBinaryMessage(R"({"version":"3.0"})");
    clients[0]->sendTextMessage(R"({"version":"2.2"})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->available()->version == "2.2"; }, 5000));

    scheduler.advance(UpdatePushChannel::pingInterval - 1);
    QTest::qWait(30);
    EXPECT_TRUE(received.isEmpty());
    scheduler.advance(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }, 5000));
    EXPECT_EQ(received, QStringList{"ping"});
}

TEST_F(PushChannel, ReconnectsWithBackoffThatOnlyAMessageResets)
{
    auto service = makeService(QString(), host());
    service->start();
    ASSERT_TRUE(waitForClients(1));
    UpdatePushChannel& channel = *service->pushChannel();

    // Each drop waits twice as long as the one before.
    QList<double> waits;
    for (int drop = 0; drop < 3; ++drop) {
        clients.last()->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return channel.isReconnectPending(); }, 5000));
        const double wait = channel.pendingWait();
        waits.append(wait);
        scheduler.advance(wait - 0.5);
        QTest::qWait(30);
        EXPECT_EQ(clients.size(), drop + 1);
        scheduler.advance(0.5);
        ASSERT_TRUE(waitForClients(drop + 2));
    }
    EXPECT_EQ(waits, (QList<double>{2, 4, 8}));

    // A connection that opens does not reset the wait; a message does.
    EXPECT_EQ(channel.reconnectDelay(), 16);
    clients.last()->sendTextMessage("pong");
    ASSERT_TRUE(QTest::qWaitFor([&] { return channel.reconnectDelay() == 2; }, 5000));
}

TEST_F(PushChannel, TheWaitStopsAtFiveMinutes)
{
    UpdatePushChannel channel(scheduler, QUrl("ws://127.0.0.1:1/connect"));  // nobody listens there
    QList<double> waits;
    channel.connectNow();
    for (int attempt = 0; attempt < 10; ++attempt) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return channel.isReconnectPending(); }, 5000));
        waits.append(channel.pendingWait());
        scheduler.advance(300);
    }
    EXPECT_EQ(waits, (QList<double>{2, 4, 8, 16, 32, 64, 128, 256, 300, 300}));
}

TEST_F(PushChannel, AReplacedSocketIsClosedAsGoingAwayAndNotHeard)
{
    auto service = makeService(QString(), host());
    service->start();
    ASSERT_TRUE(waitForClients(1));
    QWebSocket* first = clients[0];
    service->pushChannel()->connectNow();
    ASSERT_TRUE(waitForClients(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closeCodes.isEmpty(); }, 5000));
    EXPECT_EQ(closeCodes[0], QWebSocketProtocol::CloseCodeGoingAway);
    first->sendTextMessage(R"({"version":"5.0"})");  // too late: that socket is gone
    QTest::qWait(50);
    EXPECT_EQ(service->available(), std::nullopt);
    EXPECT_FALSE(service->pushChannel()->isReconnectPending());
}

TEST(UpdatePushMessages, OnlyJsonObjectsWithinTheCapAreFeeds)
{
    EXPECT_TRUE(UpdatePushChannel::feedOf(R"({"version":"2.1"})"));
    EXPECT_FALSE(UpdatePushChannel::feedOf("pong"));
    EXPECT_FALSE(UpdatePushChannel::feedOf("[]"));
    const QString big = R"({"version":"2.1","pad":")" + QString(70 * 1024, 'x') + R"("})";
    EXPECT_FALSE(UpdatePushChannel::feedOf(big));
}

}  // namespace

// The running build carries the project's version: a release folder holding it can update
// itself, and a feed offering it offers nothing.
TEST_F(UpdateFeed, TheRunningVersionIsTheProjectVersion)
{
    const UpdateInstallation::Installation running = UpdateInstallation::Installation::running();
    EXPECT_EQ(running.version, QStringLiteral(LUMEVA_PROJECT_VERSION));
    EXPECT_EQ(CheckInService::appVersion(), QStringLiteral(LUMEVA_PROJECT_VERSION));

    const QString release = folder.filePath("apps/lumeva");
    updatetest::writeTree(release, updatetest::releaseEntries("lumeva", running.version), "lumeva");
    EXPECT_EQ(UpdateInstallation::checkInstallation({release, release + "/bin/lumeva", running.version}), std::nullopt);

    UpdateService::Setup s;
    s.webServiceBase = [base = server.base().toString()] { return base; };
    UpdateService service(scheduler, settings, std::move(s));
    feed(200, R"({"version":")" + running.version.toUtf8() + R"("})");
    checkOnce(service);
    EXPECT_TRUE(service.lastCheckedAt());
    EXPECT_EQ(service.available(), std::nullopt);
    feed(200, R"({"version":")" + running.version.toUtf8() + R"(.1"})");
    checkOnce(service);
    ASSERT_TRUE(service.available());
}
