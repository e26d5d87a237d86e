#include "platform/PositionSource.h"
#include "platform/linux/GeoCluePositionSource.h"

#include "support/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr auto kService = "org.freedesktop.GeoClue2";
constexpr auto kRoot = "/org/freedesktop/GeoClue2";
constexpr auto kClientPath = "/org/freedesktop/GeoClue2/Client/1";
constexpr auto kLocationPath = "/org/freedesktop/GeoClue2/Location/1";
constexpr auto kClient = "org.freedesktop.GeoClue2.Client";

void settle(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The location service on a connection of its own: one client, one location, and a record of
// what it was asked. It sends LocationUpdated only when the test says so.
class FakeGeoClue final : public QDBusVirtualObject {
public:
    explicit FakeGeoClue(const QString& address)
        : bus_(QDBusConnection::connectToBus(address, "geoclue"))
    {
        bus_.registerVirtualObject(kRoot, this, QDBusConnection::SubPath);
        bus_.registerService(kService);
    }
    ~FakeGeoClue() override
    {
        bus_.unregisterService(kService);
        bus_.unregisterObject(kRoot, QDBusConnection::UnregisterTree);
        QDBusConnection::disconnectFromBus("geoclue");
    }

    // The first location after Start, sent from the service's own connection.
    void sendLocation() { bus_.send(locationUpdated()); }
    static QDBusMessage locationUpdated()
    {
        QDBusMessage signal = QDBusMessage::createSignal(kClientPath, kClient, "LocationUpdated");
        signal << QVariant::fromValue(QDBusObjectPath("/")) << QVariant::fromValue(QDBusObjectPath(kLocationPath));
        return signal;
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        calls.push_back(message.member());
        if (message.member() == "GetClient") {
            connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(kClientPath))));
        } else if (message.member() == "Set") {
            properties.insert(message.arguments().at(1).toString(),
                              message.arguments().at(2).value<QDBusVariant>().variant());
            connection.send(message.createReply());
        } else if (message.member() == "Start" && refuseStart) {
            connection.send(message.createErrorReply("org.freedesktop.DBus.Error.AccessDenied",
                                                     "Geolocation disabled for UID 1000"));
        } else if (message.member() == "GetAll") {
            connection.send(message.createReply(QVariant::fromValue(location)));
        } else {
            connection.send(message.createReply());
        }
        return true;
    }
    long count(const char* member) const { return std::count(calls.begin(), calls.end(), QString(member)); }

    QVariantMap location{{"Latitude", 47.3769}, {"Longitude", 8.5417}, {"Accuracy", 5000.0}};
    bool refuseStart = false;
    std::vector<QString> calls;
    QVariantMap properties;  // the client's, as set

private:
    QDBusConnection bus_;
};

// The position source on a private bus standing in for the system bus; the fix time-out is
// fired by hand.
class GeoCluePositionSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bus.isRunning()) GTEST_SKIP() << bus.error().toStdString();
        system = QDBusConnection::connectToBus(bus.address(), "position-system");
        ASSERT_TRUE(system.isConnected());
        source = std::make_unique<GeoCluePositionSource>(system, [this](double seconds, std::function<void()> fire) {
            EXPECT_EQ(seconds, GeoCluePositionSource::fixTimeout);
            timeouts.push_back(std::move(fire));
        });
    }
    void TearDown() override
    {
        source.reset();
        service.reset();
        QDBusConnection::disconnectFromBus("position-system");
    }

    void locate()
    {
        source->locate(&context, [this](std::optional<GeoPosition> position) { answers.push_back(position); });
    }
    bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 5000); }
    bool waitForCall(const char* member, long count = 1)
    {
        return waitFor([&] { return service->count(member) >= count; });
    }

    PrivateSessionBus bus;
    QDBusConnection system{QString()};
    std::unique_ptr<FakeGeoClue> service;
    std::unique_ptr<GeoCluePositionSource> source;
    std::vector<std::function<void()>> timeouts;
    QObject context;
    std::vector<std::optional<GeoPosition>> answers;
};

}  // namespace

TEST(GeoPositionTest, KeepsOnlyCoordinatesOnTheGlobe)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double latitude;
        double longitude;
        bool kept;
    };
    const Case cases[] = {
        {90, 180, true},   {-90, -180, true}, {0, 0, true},    {90.0001, 0, false}, {-91, 0, false},
        {0, 180.5, false}, {0, -181, false},  {nan, 0, false}, {0, nan, false},     {inf, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GeoPosition::from(c.latitude, c.longitude).has_value(), c.kept) << c.latitude << ", " << c.longitude;

    EXPECT_EQ(GeoPosition::from(1, 2, 3000)->accuracyMeters, 3000.0);
    EXPECT_FALSE(GeoPosition::from(1, 2, -1)->accuracyMeters) << "a negative accuracy is no accuracy";
    EXPECT_FALSE(GeoPosition::from(1, 2, nan)->accuracyMeters);
}

TEST_F(GeoCluePositionSourceTest, AsksForACityAccurateClientAndReportsItsFirstLocationOnceThenStopsIt)
{
    service = std::make_unique<FakeGeoClue>(bus.address());
    locate();
    locate();  // joins the request under way
    ASSERT_TRUE(waitForCall("Start"));
    EXPECT_EQ(service->count("GetClient"), 1);
    EXPECT_EQ(service->properties.value("DesktopId"), QVariant(QString("lumeva")));
    EXPECT_EQ(service->properties.value("RequestedAccuracyLevel"), QVariant::fromValue(4u));
    EXPECT_TRUE(answers.empty());

    service->sendLocation();
    ASSERT_TRUE(waitFor([&] { return answers.size() == 2; }));
    for (const auto& answer : answers) EXPECT_EQ(answer, (GeoPosition{47.3769, 8.5417, 5000.0}));
    ASSERT_TRUE(waitForCall("Stop"));
    EXPECT_FALSE(source->isLocating());

    // A later location of the stopped client is no answer to anyone; a time-out of the ended
    // request firing late changes nothing either.
    service->sendLocation();
    timeouts.front()();
    settle(200);
    EXPECT_EQ(answers.size(), 2u);
    EXPECT_EQ(service->count("GetAll"), 1);
}

TEST_F(GeoCluePositionSourceTest, TakesTheLocationSignalOnlyFromTheServicesOwner)
{
    service = std::make_unique<FakeGeoClue>(bus.address());
    locate();
    ASSERT_TRUE(waitForCall("Start"));

    // Anyone may send the client's signal; only the service's owner is heard.
    QDBusConnection stranger = QDBusConnection::connectToBus(bus.address(), "stranger");
    ASSERT_TRUE(stranger.send(FakeGeoClue::locationUpdated()));
    settle(300);
    QDBusConnection::disconnectFromBus("stranger");
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(service->count("GetAll"), 0) << "nothing was read on a stranger's word";

    service->sendLocation();
    ASSERT_TRUE(waitFor([&] { return answers.size() == 1; }));
    EXPECT_TRUE(answers.front().has_value());
}

TEST_F(GeoCluePositionSourceTest, ARefusalAnswersNothingAndIsNotAskedAgain)
{
    service = std::make_unique<FakeGeoClue>(bus.address());
    service->refuseStart = true;
    locate();
    ASSERT_TRUE(waitFor([&] { return answers.size() == 1; }));
    EXPECT_EQ(answers.front(), std::nullopt);
    EXPECT_TRUE(source->isRefused());
    EXPECT_TRUE(source->isUnavailable());

    // Later requests are answered at once, without a word to the service.
    for (int i = 0; i < 3; ++i) locate();
    settle(200);
    EXPECT_EQ(answers, (std::vector<std::optional<GeoPosition>>(4, std::nullopt)));
    EXPECT_EQ(service->count("GetClient"), 1);
    EXPECT_EQ(service->count("Start"), 1);
}

TEST_F(GeoCluePositionSourceTest, WithoutTheServiceNothingIsStartedAndALaterRequestFindsItOnceItRuns)
{
    locate();
    ASSERT_TRUE(waitFor([&] { return answers.size() == 1; }));
    EXPECT_EQ(answers.front(), std::nullopt);
    EXPECT_FALSE(source->isRefused());
    EXPECT_TRUE(source->isUnavailable()) << "no service answers";

    service = std::make_unique<FakeGeoClue>(bus.address());
    locate();
    ASSERT_TRUE(waitForCall("Start"));
    service->sendLocation();
    ASSERT_TRUE(waitFor([&] { return answers.size() == 2; }));
    EXPECT_TRUE(answers.back().has_value());
    EXPECT_FALSE(source->isUnavailable()) << "found once it runs";
}

TEST_F(GeoCluePositionSourceTest, ALocationOffTheGlobeIsDroppedAndTheTimeOutEndsTheRequest)
{
    service = std::make_unique<FakeGeoClue>(bus.address());
    service->location = {{"Latitude", 123.0}, {"Longitude", 8.5}};
    locate();
    ASSERT_TRUE(waitForCall("Start"));
    service->sendLocation();
    ASSERT_TRUE(waitForCall("GetAll"));
    settle(200);
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(source->isLocating());

    ASSERT_EQ(timeouts.size(), 1u);
    timeouts.front()();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers.front(), std::nullopt);
    ASSERT_TRUE(waitForCall("Stop"));
    EXPECT_FALSE(source->isRefused()) << "a slow service is asked again next time";
    EXPECT_FALSE(source->isUnavailable()) << "a slow service is not a missing one";
}
