#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// The rules every reply from an outside web service (forecast, geocoding, cover art) passes
// before its values reach the app: the base address the user may set is https, or http only to
// this machine; a reply counts only with status 200 and a body of modest size.
namespace webservice {

// What one transfer may take. A body past `bodyCap` is aborted while it downloads, so it is
// never buffered whole; no byte for `transferTimeoutMs` ends it.
struct Limits {
    qint64 bodyCap = 1024 * 1024;  // a forecast or a page of ten places is a few kilobytes
    int transferTimeoutMs = 20'000;
    int maxRedirects = 50;  // the network stack's own default
};

// The origin from a setting, when it is one the app may ask: https to anywhere, http only to
// the loopback host (a local stand-in). Anything else (other schemes, user info, a query or a
// fragment) is refused.
std::optional<QUrl> serviceBase(const QString& setting);

// Starts a plain GET of `url` within `limits`; redirects never go from https to http.
QNetworkReply* get(QNetworkAccessManager& network, const QUrl& url, const Limits& limits = {});

// Starts a POST of `body` with `request` (its URL and headers as the caller set them) within
// `limits`; redirects never go from https to http.
QNetworkReply* post(QNetworkAccessManager& network, QNetworkRequest request, const QByteArray& body,
                    const Limits& limits = {});

// The body of a finished reply, or nothing when the transfer failed, the status is not 200,
// or the body is empty or larger than `bodyCap`.
std::optional<QByteArray> bodyOf(QNetworkReply& reply, qint64 bodyCap);

// The JSON object a finished reply carries, or nothing when its body is refused by `bodyOf`
// under the default cap or it is no object.
std::optional<QJsonObject> jsonObjectOf(QNetworkReply& reply);

// A latitude and longitude a map can hold: finite, within ±90 and ±180 degrees.
bool isCoordinate(double latitude, double longitude);

}  // namespace webservice
