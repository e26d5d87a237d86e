#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

// The forecast service's question and answer, apart from the transfer: the address for one
// place and the current temperature and weather code read from its reply.
namespace forecast {

struct Current {
    int temperatureC = 0;  // rounded, halves away from zero
    int weatherCode = 0;   // WMO code; 0 when the reply names none
    bool operator==(const Current&) const = default;
};

// /v1/forecast at `base` for one place, coordinates with three decimals and a dot whatever
// the locale; nothing for a place off the map.
std::optional<QUrl> url(const QUrl& base, double latitude, double longitude);

// The current values of a reply, or nothing when "current.temperature_2m" is not a number
// or either value does not fit an integer.
std::optional<Current> parse(const QJsonObject& reply);

// The symbol name the island draws for a WMO weather code.
QString symbolForCode(int code);

}  // namespace forecast
