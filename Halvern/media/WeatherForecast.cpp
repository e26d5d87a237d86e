#include "media/WeatherForecast.h"

#include "foundation/WebServiceReply.h"

#include <QJsonValue>
#include <QUrlQuery>

#include <cmath>
#include <limits>

namespace forecast {

namespace {

// A finite value that rounds (halves away from zero) into an int.
std::optional<int> roundedInt(double value)
{
    const double rounded = std::round(value);
    if (!std::isfinite(rounded) || rounded < std::numeric_limits<int>::min() ||
        rounded > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(rounded);
}

}  // namespace

std::optional<QUrl> url(const QUrl& base, double latitude, double longitude)
{
    if (!webservice::isCoordinate(latitude, longitude)) return std::nullopt;
    QUrl address = base;
    address.setPath(QStringLiteral("/v1/forecast"));
    QUrlQuery query;
    // QString::asprintf formats in the C locale: a dot in Berlin too.
    query.addQueryItem(QStringLiteral("latitude"), QString::asprintf("%.3f", latitude));
    query.addQueryItem(QStringLiteral("longitude"), QString::asprintf("%.3f", longitude));
    query.addQueryItem(QStringLiteral("current"), QStringLiteral("temperature_2m,weather_code"));
    address.setQuery(query);
    if (!address.isValid()) return std::nullopt;
    return address;
}

std::optional<Current> parse(const QJsonObject& reply)
{
    const QJsonValue current = reply.value(QLatin1String("current"));
    if (!current.isObject()) return std::nullopt;
    const QJsonValue temperature = current.toObject().value(QLatin1String("temperature_2m"));
    if (!temperature.isDouble()) return std::nullopt;
    const auto degrees = roundedInt(temperature.toDouble());
    if (!degrees) return std::nullopt;

    Current values{*degrees, 0};
    const QJsonValue code = current.toObject().value(QLatin1String("weather_code"));
    if (code.isDouble()) {
        const double number = code.toDouble();
        // A fraction is no code (clear sky then); a whole number beyond an int is a broken reply.
        if (std::trunc(number) == number) {
            const auto whole = roundedInt(number);
            if (!whole) return std::nullopt;
            values.weatherCode = *whole;
        }
    }
    return values;
}

QString symbolForCode(int code)
{
    if (code == 0) return QStringLiteral("sun.max.fill");
    if (code >= 1 && code <= 3) return QStringLiteral("cloud.sun.fill");
    if (code == 45 || code == 48) return QStringLiteral("cloud.fog.fill");
    if ((code >= 51 && code <= 67) || (code >= 80 && code <= 82)) return QStringLiteral("cloud.rain.fill");
    if ((code >= 71 && code <= 77) || code == 85 || code == 86) return QStringLiteral("cloud.snow.fill");
    if (code >= 95 && code <= 99) return QStringLiteral("cloud.bolt.fill");
    return QStringLiteral("cloud.fill");
}

}  // namespace forecast
