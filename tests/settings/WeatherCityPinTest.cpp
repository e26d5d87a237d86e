#include "settings/WeatherCityPin.h"

#include "media/Geocoder.h"
#include "support/FakeHttpServer.h"
#include "support/SettingsFixture.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using Outcome = WeatherCityPin::Outcome;

QByteArray reply(double latitude, double longitude)
{
    return QStringLiteral(R"({"results":[{"latitude":%1,"longitude":%2}]})").arg(latitude).arg(longitude).toUtf8();
}

// A pin whose lookups go to a service on 127.0.0.1 that holds every request until the test
// answers it.
struct PinFixture : SettingsFixture {
    PinFixture()
    {
        settings.setGeocodingBaseURL(server.base().toString());
        server.setHandler([](const QByteArray&) { return std::optional<FakeHttpServer::Response>(); });
    }

    FakeHttpServer server;
    Geocoder geocoder{settings};
    int refreshes = 0;
    WeatherCityPin pin{settings, geocoder, [this] { ++refreshes; }};
};

}  // namespace

TEST(WeatherCityPinTest, PinsTheNameWithoutRegionAfterItsCoordinates)
{
    PinFixture f;
    QStringList writes;
    QObject::connect(&f.settings, &AppSettings::weatherLatitudeChanged, [&] { writes << "latitude"; });
    QObject::connect(&f.settings, &AppSettings::weatherLongitudeChanged, [&] { writes << "longitude"; });
    QObject::connect(&f.settings, &AppSettings::weatherCityNameChanged, [&] { writes << "name"; });
    QObject page;
    std::optional<Outcome> outcome;
    f.pin.pin({"Portland", "Oregon"}, &page, [&](Outcome o) { outcome = o; });
    ASSERT_TRUE(f.server.waitForRequests(1));
    f.server.answer(0, {200, reply(45.5, -122.5)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 5000));

    EXPECT_EQ(*outcome, Outcome::pinned);
    EXPECT_EQ(f.settings.weatherCityName(), "Portland");
    EXPECT_DOUBLE_EQ(f.settings.weatherLatitude(), 45.5);
    EXPECT_DOUBLE_EQ(f.settings.weatherLongitude(), -122.5);
    EXPECT_EQ(writes, QStringList({"latitude", "longitude", "name"}));
    EXPECT_EQ(f.refreshes, 1);
    EXPECT_TRUE(f.pin.isPinned());
}

TEST(WeatherCityPinTest, AFailedLookupChangesNothing)
{
    PinFixture f;
    f.settings.setWeatherCityName("Lisbon");
    f.settings.setWeatherLatitude(38.7);
    f.settings.setWeatherLongitude(-9.1);
    const FakeHttpServer::Response failures[] = {{500, reply(1, 2)}, {200, "{"}, {200, R"({"results":[]})"}};
    for (int i = 0; i < 3; ++i) {
        QObject page;
        std::optional<Outcome> outcome;
        f.pin.pin({"Oslo", ""}, &page, [&](Outcome o) { outcome = o; });
        ASSERT_TRUE(f.server.waitForRequests(i + 1));
        f.server.answer(i, failures[i]);
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 5000)) << i;
        EXPECT_EQ(*outcome, Outcome::notFound) << i;
    }
    EXPECT_EQ(f.settings.weatherCityName(), "Lisbon");
    EXPECT_DOUBLE_EQ(f.settings.weatherLatitude(), 38.7);
    EXPECT_EQ(f.refreshes, 0);
}

// A page that left while its city was looked up, and a page that picked another city after
// it: the newest choice wins whichever answer comes last.
TEST(WeatherCityPinTest, TheNewestChoiceWinsWhateverOrderTheAnswersComeIn)
{
    for (const bool olderAnswersLast : {true, false}) {
        PinFixture f;
        QObject firstPage;
        std::optional<Outcome> first;
        f.pin.pin({"Portland", "Oregon"}, &firstPage, [&](Outcome o) { first = o; });
        ASSERT_TRUE(f.server.waitForRequests(1));

        QObject secondPage;
        std::optional<Outcome> second;
        f.pin.pin({"Lisbon", "Portugal"}, &secondPage, [&](Outcome o) { second = o; });
        ASSERT_TRUE(f.server.waitForRequests(2));
        const int firstAnswered = olderAnswersLast ? 1 : 0;
        const QByteArray bodies[] = {reply(45.5, -122.5), reply(38.7, -9.1)};
        f.server.answer(firstAnswered, {200, bodies[firstAnswered]});
        ASSERT_TRUE(QTest::qWaitFor([&] { return (olderAnswersLast ? second : first).has_value(); }, 5000));
        f.server.answer(1 - firstAnswered, {200, bodies[1 - firstAnswered]});
        ASSERT_TRUE(QTest::qWaitFor([&] { return first.has_value() && second.has_value(); }, 5000));

        EXPECT_EQ(*first, Outcome::superseded) << olderAnswersLast;
        EXPECT_EQ(*second, Outcome::pinned) << olderAnswersLast;
        EXPECT_EQ(f.settings.weatherCityName(), "Lisbon") << olderAnswersLast;
        EXPECT_DOUBLE_EQ(f.settings.weatherLatitude(), 38.7);
        EXPECT_DOUBLE_EQ(f.settings.weatherLongitude(), -9.1);
        EXPECT_EQ(f.refreshes, 1);
    }
}

TEST(WeatherCityPinTest, FollowingThisComputerClearsThePinAndOutranksALookupUnderWay)
{
    PinFixture f;
    f.settings.setWeatherCityName("Lisbon");
    f.settings.setWeatherLatitude(38.7);
    f.settings.setWeatherLongitude(-9.1);
    QObject page;
    std::optional<Outcome> outcome;
    f.pin.pin({"Portland", "Oregon"}, &page, [&](Outcome o) { outcome = o; });
    ASSERT_TRUE(f.server.waitForRequests(1));

    f.pin.followThisComputer();
    EXPECT_EQ(f.settings.weatherCityName(), "");
    EXPECT_EQ(f.settings.weatherLatitude(), 0);
    EXPECT_EQ(f.settings.weatherLongitude(), 0);
    EXPECT_EQ(f.refreshes, 1);
    EXPECT_FALSE(f.pin.isPinned());

    f.server.answer(0, {200, reply(45.5, -122.5)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 5000));
    EXPECT_EQ(*outcome, Outcome::superseded);
    EXPECT_EQ(f.settings.weatherCityName(), "");
    EXPECT_EQ(f.refreshes, 1);
}
