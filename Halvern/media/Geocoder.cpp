#include "media/Geocoder.h"

#include "foundation/AppSettings.h"
#include "foundation/WebServiceReply.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

namespace {

constexpr int candidates = 10;

bool matchesRegion(const QJsonObject& result, const QString& foldedRegion)
{
    for (const char* key : {"country", "country_code", "admin1"}) {
        const QJsonValue value = result.value(QLatin1String(key));
        if (value.isString() && CityDirectory::fold(value.toString().trimmed()) == foldedRegion) return true;
    }
    return false;
}

}  // namespace

Geocoder::Geocoder(AppSettings& settings, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , network_(new QNetworkAccessManager(this))
{
}

std::optional<QUrl> Geocoder::url(const QUrl& base, const CityDirectory::City& city)
{
    QUrl address = base;
    address.setPath(QStringLiteral("/v1/search"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("name"), QString(city.name).replace(QLatin1Char('+'), QStringLiteral("%2B")));
    query.addQueryItem(QStringLiteral("count"), QString::number(candidates));
    address.setQuery(query);
    if (!address.isValid()) return std::nullopt;
    return address;
}

std::optional<Geocoder::Coordinate> Geocoder::pick(const QJsonObject& reply, const QString& region)
{
    const QJsonValue results = reply.value(QLatin1String("results"));
    if (!results.isArray() || results.toArray().isEmpty()) return std::nullopt;
    const QJsonArray list = results.toArray();
    for (const QJsonValue& result : list)
        if (!result.isObject()) return std::nullopt;

    QJsonObject chosen = list.first().toObject();
    const QString foldedRegion = CityDirectory::fold(region.trimmed());
    if (!foldedRegion.isEmpty()) {
        for (const QJsonValue& result : list) {
            if (matchesRegion(result.toObject(), foldedRegion)) {
                chosen = result.toObject();
                break;
            }
        }
    }
    const QJsonValue latitude = chosen.value(QLatin1String("latitude"));
    const QJsonValue longitude = chosen.value(QLatin1String("longitude"));
    if (!latitude.isDouble() || !longitude.isDouble()) return std::nullopt;
    if (!webservice::isCoordinate(latitude.toDouble(), longitude.toDouble())) return std::nullopt;
    return Coordinate{latitude.toDouble(), longitude.toDouble()};
}

void Geocoder::geocode(const CityDirectory::City& city, Done done)
{
    const auto base = webservice::serviceBase(settings_.geocodingBaseURL());
    const auto address = base ? url(*base, city) : std::nullopt;
    if (!address) {
        QMetaObject::invokeMethod(
            this, [done = std::move(done)] { done(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    QNetworkReply* reply = webservice::get(*network_, *address);
    connect(reply, &QNetworkReply::finished, this, [reply, region = city.region, done = std::move(done)] {
        reply->deleteLater();
        const auto body = webservice::jsonObjectOf(*reply);
        done(body ? pick(*body, region) : std::nullopt);
    });
}
