#include "media/WeatherForecast.h"
#include "foundation/WebServiceReply.h"

#include <QJsonDocument>
#include <QLocale>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <optional>

namespace {

QJsonObject json(const char* text) { return QJsonDocument::fromJson(text).object(); }

}  // namespace

TEST(WeatherForecastTest, AsksForThreeDecimalsWithADotInAnyLocale)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto url = forecast::url(QUrl("https://forecast.example"), 38.7167, -9.1333);
    QLocale::setDefault(previous);

    ASSERT_TRUE(url);
    EXPECT_EQ(url->path(), "/v1/forecast");
    EXPECT_EQ(url->query(QUrl::FullyDecoded), "latitude=38.717&longitude=-9.133&current=temperature_2m,weather_code");
}

TEST(WeatherForecastTest, RefusesAPlaceOffTheMap)
{
    const QUrl base("https://forecast.example");
    EXPECT_TRUE(forecast::url(base, 90, -180));
    for (const auto& [latitude, longitude] :
         {std::pair{90.001, 0.0}, {0.0, 180.5}, {-91.0, 0.0}, {qQNaN(), 0.0}, {0.0, qInf()}})
        EXPECT_FALSE(forecast::url(base, latitude, longitude)) << latitude << " " << longitude;
}

TEST(WeatherForecastTest, ReadsTheCurrentValuesOfAReply)
{
    struct Case {
        const char* body;
        std::optional<forecast::Current> expected;
    };
    const Case cases[] = {
        {R"({"current":{"temperature_2m":21.5,"weather_code":61}})", forecast::Current{22, 61}},
        {R"({"current":{"temperature_2m":-2.5,"weather_code":3}})", forecast::Current{-3, 3}},
        {R"({"current":{"temperature_2m":2.4}})", forecast::Current{2, 0}},
        {R"({"current":{"temperature_2m":2.4,"weather_code":"61"}})", forecast::Current{2, 0}},
        {R"({"current":{"temperature_2m":2.4,"weather_code":61.5}})", forecast::Current{2, 0}},
        {R"({"current":{"temperature_2m":2.4,"weather_code":1e12}})", std::nullopt},
        {R"({"current":{"temperature_2m":3e9,"weather_code":0}})", std::nullopt},
        {R"({"current":{"temperature_2m":"21"}})", std::nullopt},
        {R"({"current":{"weather_code":61}})", std::nullopt},
        {R"({"current":[21.5]})", std::nullopt},
        {R"({"temperature_2m":21.5})", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(forecast::parse(json(c.body)), c.expected) << c.body;
}

TEST(WeatherForecastTest, NamesASymbolForEveryWeatherCode)
{
    const std::pair<QString, std::vector<int>> groups[] = {
        {"sun.max.fill", {0}},
        {"cloud.sun.fill", {1, 2, 3}},
        {"cloud.fog.fill", {45, 48}},
        {"cloud.rain.fill", {51, 61, 67, 80, 82}},
        {"cloud.snow.fill", {71, 77, 85, 86}},
        {"cloud.bolt.fill", {95, 99}},
        {"cloud.fill", {-1, 4, 44, 46, 47, 49, 50, 68, 70, 78, 79, 83, 84, 87, 94, 100, INT_MAX, INT_MIN}},
    };
    for (const auto& [symbol, codes] : groups)
        for (int code : codes) EXPECT_EQ(forecast::symbolForCode(code), symbol) << code;
}

TEST(WebServiceReplyTest, AcceptsHttpsAnywhereAndHttpOnlyToThisMachine)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://api.open-meteo.com", true},
        {"https://forecast.example:8443", true},
        {"http://127.0.0.1:4000", true},
        {"http://localhost:4000", true},
        {"http://[::1]:4000", true},
        {"http://api.open-meteo.com", false},
        {"http://10.0.0.1", false},
        {"ftp://api.open-meteo.com", false},
        {"file:///etc/passwd", false},
        {"https://user:pw@forecast.example", false},
        {"https://forecast.example?x=1", false},
        {"", false},
        {"api.open-meteo.com", false},
    };
    for (const auto& [setting, accepted] : cases)
        EXPECT_EQ(webservice::serviceBase(setting).has_value(), accepted) << setting;
}
