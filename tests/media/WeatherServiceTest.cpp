#include "media/WeatherService.h"

#include "support/FakeHttpServer.h"
#include "support/FakePositionSource.h"
#include "support/SettingsFixture.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

QByteArray forecastBody(double temperature, int code)
{
    return QStringLiteral(R"({"current":{"temperature_2m":%1,"weather_code":%2}})").arg(temperature).arg(code).toUtf8();
}

double latitudeOf(const QByteArray& target)
{
    return QUrlQuery(QUrl(QString::fromUtf8(target)).query()).queryItemValue("latitude").toDouble();
}

// The service at a pinned city, asking a fake forecast service on this machine. The test
// knows a reply has been handled once the service's network access reports it finished.
class WeatherServiceTest : public ::testing::Test, public SettingsFixture {
protected:
    WeatherServiceTest()
    {
        settings.setWeatherForecastBaseURL(server.base().toString());
        pin(38.7167, -9.1333);
        QObject::connect(weather.findChild<QNetworkAccessManager*>(), &QNetworkAccessManager::finished,
                         [this] { ++replies; });
    }

    void pin(double latitude, double longitude)
    {
        settings.setWeatherCityName(QStringLiteral("Lisbon"));
        settings.setWeatherLatitude(latitude);
        settings.setWeatherLongitude(longitude);
    }
    void answerAll(double temperature, int code)
    {
        server.setHandler([=](const QByteArray&) {
            return FakeHttpServer::Response{200, forecastBody(temperature, code)};
        });
    }
    bool waitForReplies(int count)
    {
        return QTest::qWaitFor([&] { return replies >= count; }, 5000);
    }
    qsizetype requestsFor(double latitude) const
    {
        return std::count_if(server.targets().begin(), server.targets().end(),
                             [&](const QByteArray& target) { return latitudeOf(target) == latitude; });
    }

    FakeHttpServer server;
    FakePositionSource position;
    WeatherService weather{scheduler, settings, &position};
    int replies = 0;
};

}  // namespace

TEST_F(WeatherServiceTest, PublishesThePinnedCitysForecast)
{
    answerAll(21.5, 61);
    weather.refreshNow();
    ASSERT_TRUE(waitForReplies(1));
    EXPECT_EQ(weather.temperatureC(), 22);
    EXPECT_EQ(weather.symbol(), "cloud.rain.fill");
    ASSERT_EQ(server.targets().size(), 1);
    EXPECT_EQ(QUrl::fromPercentEncoding(server.targets().first()).toStdString(),
              "/v1/forecast?latitude=38.717&longitude=-9.133&current=temperature_2m,weather_code");
}

TEST_F(WeatherServiceTest, AFailedReplyKeepsTheLastValuesAndCountsAsNoFetch)
{
    answerAll(7, 3);
    weather.refreshNow();
    ASSERT_TRUE(waitForReplies(1));
    const FakeHttpServer::Response failures[] = {
        {500, forecastBody(30, 0)}, {404, forecastBody(30, 0)}, {200, "not json"}, {200, R"({"current":{}})"}};
    for (const FakeHttpServer::Response& failure : failures) {
        server.setHandler([=](const QByteArray&) { return failure; });
        weather.refreshNow();
        ASSERT_TRUE(waitForReplies(replies + 1));
        EXPECT_EQ(weather.temperatureC(), 7) << failure.status << " " << failure.body.toStdString();
        EXPECT_EQ(weather.symbol(), "cloud.sun.fill");
    }
    // No good fetch since the first: once the attempt gap has passed, refreshSoon() goes through.
    answerAll(9, 0);
    scheduler.advance(WeatherService::attemptGap);
    weather.refreshSoon();
    ASSERT_TRUE(waitForReplies(replies + 1));
    EXPECT_EQ(weather.temperatureC(), 9);
}

TEST_F(WeatherServiceTest, OnlyTheLatestRequestsReplyIsPublished)
{
    weather.refreshNow();  // Lisbon, held
    ASSERT_TRUE(server.waitForRequests(1));
    pin(52.52, 13.405);
    weather.refreshNow();  // Berlin, held
    ASSERT_TRUE(server.waitForRequests(2));

    server.answer(1, {200, forecastBody(4, 71)});
    ASSERT_TRUE(waitForReplies(1));
    server.answer(0, {200, forecastBody(18, 0)});  // the old place's reply, late
    ASSERT_TRUE(waitForReplies(2));
    EXPECT_EQ(weather.temperatureC(), 4);
    EXPECT_EQ(weather.symbol(), "cloud.snow.fill");
}

TEST_F(WeatherServiceTest, APositionNeverReplacesAPinnedCity)
{
    answerAll(12, 2);
    weather.positionFixed(48.85, 2.35);  // not asked: Lisbon is pinned
    settings.setWeatherCityName({});
    weather.positionFixed(-33.868, 151.209);
    ASSERT_TRUE(waitForReplies(1));
    EXPECT_EQ(weather.temperatureC(), 12);
    EXPECT_EQ(requestsFor(48.85), 0);
    EXPECT_EQ(requestsFor(-33.868), 1);
}

TEST_F(WeatherServiceTest, APositionReplyIsDroppedWhenACityWasPinnedMeanwhile)
{
    settings.setWeatherCityName({});
    weather.positionFixed(-33.868, 151.209);
    ASSERT_TRUE(server.waitForRequests(1));
    pin(38.7167, -9.1333);
    server.answer(0, {200, forecastBody(25, 0)});
    ASSERT_TRUE(waitForReplies(1));
    EXPECT_EQ(weather.temperatureC(), std::nullopt);
}

TEST_F(WeatherServiceTest, RefusesAForecastServiceOverPlainHttpElsewhere)
{
    answerAll(5, 0);
    for (const QString base : {"http://forecast.example", "ftp://127.0.0.1", "file:///tmp"}) {
        settings.setWeatherForecastBaseURL(base);
        weather.refreshNow();
    }
    settings.setWeatherForecastBaseURL(server.base().toString());
    weather.refreshNow();
    ASSERT_TRUE(waitForReplies(1));
    EXPECT_EQ(server.targets().size(), 1);
}

TEST_F(WeatherServiceTest, RefreshesEveryTwentyMinutesOnlyWhileStarted)
{
    answerAll(5, 0);
    weather.start();
    weather.start();
    EXPECT_TRUE(weather.isRunning());
    EXPECT_EQ(scheduler.pendingCount(), 1u);
    ASSERT_TRUE(waitForReplies(1));

    pin(1, 1);
    scheduler.advance(WeatherService::refreshInterval - 1);
    scheduler.advance(1);
    ASSERT_TRUE(waitForReplies(2));
    EXPECT_EQ(requestsFor(1), 1);

    weather.stop();
    EXPECT_FALSE(weather.isRunning());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    weather.start();  // asks again at once
    ASSERT_TRUE(waitForReplies(3));
    EXPECT_EQ(server.targets().size(), 3);
}

TEST_F(WeatherServiceTest, RefreshSoonIsThrottled)
{
    // Each step pins its own latitude and the reply's temperature is that latitude, so a
    // request that should not have gone out shows in what the server saw.
    server.setHandler([](const QByteArray& target) {
        const double latitude = latitudeOf(target);
        return FakeHttpServer::Response{latitude == 6 ? 500 : 200, forecastBody(latitude, 0)};
    });
    weather.refreshNow();
    ASSERT_TRUE(waitForReplies(1));

    struct Step {
        double after;  // seconds since the previous step
        double latitude;
        bool fetches;
    };
    const Step steps[] = {
        {100, 2, false},  // 100 s after a good fetch
        {300, 3, true},   // 400 s after it
        {60, 4, false},   // 60 s after that fetch
        {250, 5, true},   // 310 s after it
        {400, 6, true},   // fails
        {60, 7, false},   // 60 s after the failed attempt
        {60, 8, true},    // 120 s after it
    };
    for (const Step& step : steps) {
        scheduler.advance(step.after);
        pin(step.latitude, 0);
        weather.refreshSoon();
        if (step.fetches) {
            ASSERT_TRUE(waitForReplies(replies + 1)) << step.latitude;
        }
        EXPECT_EQ(requestsFor(step.latitude), step.fetches ? 1 : 0) << step.latitude;
    }
    EXPECT_EQ(weather.temperatureC(), 8);

    // refreshNow() is never throttled, even right after a fetch.
    scheduler.advance(10);
    pin(9, 0);
    weather.refreshNow();
    ASSERT_TRUE(waitForReplies(replies + 1));
    EXPECT_EQ(weather.temperatureC(), 9);
}

TEST_F(WeatherServiceTest, AsksWhereTheMachineIsOnlyWithoutAPinnedCityAndOnceOnboardingHasEnded)
{
    answerAll(15, 1);
    weather.refreshNow();  // Lisbon is pinned
    ASSERT_TRUE(waitForReplies(1));
    settings.setWeatherCityName({});
    weather.refreshNow();  // no prompt during onboarding
    EXPECT_EQ(position.requests, 0);

    settings.setHasCompletedOnboarding(true);
    weather.refreshNow();
    ASSERT_EQ(position.requests, 1);
    position.answer(GeoPosition{-33.868, 151.209});
    ASSERT_TRUE(waitForReplies(2));
    EXPECT_EQ(requestsFor(-33.868), 1);
    EXPECT_EQ(weather.temperatureC(), 15);

    // No position to be had: nothing is asked of the forecast service, the values stay.
    weather.refreshNow();
    position.answer(std::nullopt);
    // A city pinned while the source looks wins over what it finds.
    weather.refreshNow();
    pin(52.52, 13.405);
    position.answer(GeoPosition{48.85, 2.35});
    weather.refreshNow();  // Berlin
    ASSERT_TRUE(waitForReplies(3));
    EXPECT_EQ(position.requests, 3);
    EXPECT_EQ(requestsFor(48.85), 0);
    EXPECT_EQ(requestsFor(52.52), 1);
    EXPECT_EQ(server.targets().size(), 3);
}

TEST_F(WeatherServiceTest, TheHomeBoardRefreshesOnlyWhileStartedAndThrottled)
{
    answerAll(5, 0);
    weather.homeBoardOpened();  // stopped: the lock-screen weather is off
    weather.start();
    ASSERT_TRUE(waitForReplies(1));
    weather.homeBoardOpened();  // fresh
    scheduler.advance(WeatherService::freshFor);
    weather.homeBoardOpened();
    ASSERT_TRUE(waitForReplies(2));
    weather.stop();
    scheduler.advance(WeatherService::freshFor);
    weather.homeBoardOpened();
    weather.start();
    ASSERT_TRUE(waitForReplies(3));
    EXPECT_EQ(server.targets().size(), 3) << "the start's, the board's and the start's again";
}
