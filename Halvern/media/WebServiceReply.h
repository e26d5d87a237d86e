#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// The rules every reply from an outside web service (forecast, geocoding) passes before its
// values reach the app: the base address the user may set is https, or http only to this
// machine; a reply counts only with status 200 and a JSON object body of modest size.
namespace webservice {

// The origin from a setting, when it is one the app may ask: https to anywhere, http only to
// the loopback host (a local stand-in). Anything else (other schemes, user info, a query or a
// fragment) is refused.
std::optional<QUrl> serviceBase(const QString& setting);

// Starts a plain GET of `url` with a transfer time-out; redirects never go from https to http.
QNetworkReply* get(QNetworkAccessManager& network, const QUrl& url);

// The JSON object a finished reply carries, or nothing when the transfer failed, the status
// is not 200, the body is larger than a reply of these services can be, or it is no object.
std::optional<QJsonObject> jsonObjectOf(QNetworkReply& reply);

// A latitude and longitude a map can hold: finite, within ±90 and ±180 degrees.
bool isCoordinate(double latitude, double longitude);

}  // namespace webservice
