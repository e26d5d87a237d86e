#include "media/Geocoder.h"

#include "support/FakeHttpServer.h"
#include "support/SettingsFixture.h"

#include <QJsonDocument>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Coordinate = Geocoder::Coordinate;

const char* const portlands = R"({"results":[
    {"name":"Portland","latitude":43.66,"longitude":-70.26,"country":"United States","country_code":"US","admin1":"Maine"},
    {"name":"Portland","latitude":45.52,"longitude":-122.68,"country":"United States","country_code":"US","admin1":"Oregon"},
    {"name":"Portland","latitude":-38.34,"longitude":141.6,"country":"Australia","country_code":"AU","admin1":"Victoria"}]})";

}  // namespace

TEST(GeocoderTest, PicksTheFirstResultInTheCitysRegion)
{
    const QJsonObject reply = QJsonDocument::fromJson(portlands).object();
    const std::pair<QString, std::optional<Coordinate>> cases[] = {
        {"Oregon", Coordinate{45.52, -122.68}},
        {" oregon ", Coordinate{45.52, -122.68}},
        {"AU", Coordinate{-38.34, 141.6}},
        {"australia", Coordinate{-38.34, 141.6}},
        {"United States", Coordinate{43.66, -70.26}},
        {"Nowhere", Coordinate{43.66, -70.26}},
        {"", Coordinate{43.66, -70.26}},
    };
    for (const auto& [region, expected] : cases)
        EXPECT_EQ(Geocoder::pick(reply, region), expected) << region.toStdString();
}

TEST(GeocoderTest, RefusesRepliesWithoutAUsableCoordinate)
{
    const char* const replies[] = {
        R"({})",
        R"({"results":[]})",
        R"({"results":{}})",
        R"({"results":[{"latitude":1}]})",
        R"({"results":[{"latitude":1,"longitude":"2"}]})",
        R"({"results":[{"latitude":91,"longitude":2}]})",
        R"({"results":[{"latitude":1,"longitude":-180.5}]})",
        R"({"results":[{"latitude":1,"longitude":2},3]})",
    };
    for (const char* reply : replies)
        EXPECT_EQ(Geocoder::pick(QJsonDocument::fromJson(reply).object(), {}), std::nullopt) << reply;
}

TEST(GeocoderTest, AsksTheServiceForTenCandidatesByName)
{
    SettingsFixture fixture;
    FakeHttpServer server;
    fixture.settings.setGeocodingBaseURL(server.base().toString());
    server.setHandler([](const QByteArray& target) -> std::optional<FakeHttpServer::Response> {
        if (target.startsWith("/v1/search?name=Portland&")) return FakeHttpServer::Response{200, portlands};
        return FakeHttpServer::Response{500, portlands};
    });
    Geocoder geocoder(fixture.settings);

    struct Case {
        CityDirectory::City city;
        std::optional<Coordinate> expected;
    };
    const Case cases[] = {
        {{"Portland", "Oregon"}, Coordinate{45.52, -122.68}},
        {{"São Paulo", "Brazil"}, std::nullopt},  // status 500
        {{"A+B", ""}, std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<std::optional<Coordinate>> answer;
        geocoder.geocode(c.city, [&](std::optional<Coordinate> coordinate) { answer = coordinate; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000)) << c.city.name.toStdString();
        EXPECT_EQ(*answer, c.expected) << c.city.name.toStdString();
    }
    EXPECT_EQ(server.targets(),
              QList<QByteArray>({"/v1/search?name=Portland&count=10", "/v1/search?name=S%C3%A3o%20Paulo&count=10",
                                 "/v1/search?name=A%2BB&count=10"}));

    fixture.settings.setGeocodingBaseURL("http://geocoding.example");
    std::optional<std::optional<Coordinate>> answer;
    geocoder.geocode({"Portland", ""}, [&](std::optional<Coordinate> coordinate) { answer = coordinate; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
    EXPECT_EQ(*answer, std::nullopt);
    EXPECT_EQ(server.targets().size(), 3);
}
