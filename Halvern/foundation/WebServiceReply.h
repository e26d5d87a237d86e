#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QNetworkRequest>
#include <QUrl>

#include <optional>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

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

// The WebSocket twin of `serviceBase`: "wss://host[:port]" anywhere, "ws://" only to the
// loopback host, or a bare "host[:port]", which means wss. The URL's path is `path`.
std::optional<QUrl> socketURL(const QString& setting, const QString& path);

// Whether `host` names this machine: "localhost" or a loopback address.
bool isLoopbackHost(const QString& host);

// `base` with `path` ("/version.json") added to its own path.
QUrl withPath(const QUrl& base, const QString& path);

// Starts a plain GET of `url` within `limits`; redirects never go from https to http.
QNetworkReply* get(QNetworkAccessManager& network, const QUrl& url, const Limits& limits = {});

// The same with `request`'s headers.
QNetworkReply* get(QNetworkAccessManager& network, QNetworkRequest request, const Limits& limits = {});
// Starts a POST of `body` with `request`'s headers within `limits` (its time-out, redirects and
// answer cap), as `get` does.
QNetworkReply* post(QNetworkAccessManager& network, QNetworkRequest request, const QByteArray& body,
                    const Limits& limits = {});
// Starts a PUT streaming `body` (which must stay open until the reply finishes) within `limits`.
QNetworkReply* put(QNetworkAccessManager& network, QNetworkRequest request, QIODevice* body, const Limits& limits = {});

// The body of a finished reply, or nothing when the transfer failed, the status is not 200,
// or the body is empty or larger than `bodyCap`.
std::optional<QByteArray> bodyOf(QNetworkReply& reply, qint64 bodyCap);

// The JSON object a finished reply carries, or nothing when its body is refused by `bodyOf`
// under the default cap or it is no object.
std::optional<QJsonObject> jsonObjectOf(QNetworkReply& reply);

// A latitude and longitude a map can hold: finite, within ±90 and ±180 degrees.
bool isCoordinate(double latitude, double longitude);

}  // namespace webservice
