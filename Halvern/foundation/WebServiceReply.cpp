#include "foundation/WebServiceReply.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <cmath>

namespace webservice {

namespace {

void limit(QNetworkRequest& request, const Limits& limits)
{
    request.setTransferTimeout(limits.transferTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(limits.maxRedirects);
    // The app asks minutes apart: a connection kept for the next request would only wake the
    // network thread once more, two minutes on, to close it.
    request.setAttribute(QNetworkRequest::ConnectionCacheExpiryTimeoutSecondsAttribute, 0);
}

QNetworkReply* capped(QNetworkReply* reply, qint64 cap)
{
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, cap](qint64 received, qint64 total) {
        if (received > cap || total > cap) reply->abort();
    });
    return reply;
}

}  // namespace

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

std::optional<QUrl> serviceBase(const QString& setting)
{
    const QUrl url(setting.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    if (url.scheme() == QLatin1String("https")) return url;
    if (url.scheme() == QLatin1String("http") && isLoopbackHost(url.host())) return url;
    return std::nullopt;
}

std::optional<QUrl> socketURL(const QString& setting, const QString& path)
{
    const QString text = setting.trimmed();
    if (text.isEmpty()) return std::nullopt;
    QUrl url(text.contains(QLatin1String("://")) ? text : QLatin1String("wss://") + text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment() ||
        (!url.path().isEmpty() && url.path() != QLatin1String("/")))
        return std::nullopt;
    const bool allowed =
        url.scheme() == QLatin1String("wss") || (url.scheme() == QLatin1String("ws") && isLoopbackHost(url.host()));
    if (!allowed) return std::nullopt;
    url.setPath(path);
    return url;
}

QUrl withPath(const QUrl& base, const QString& path)
{
    QUrl url = base;
    QString basePath = url.path();
    while (basePath.endsWith(u'/')) basePath.chop(1);
    url.setPath(basePath + path);
    return url;
}

QNetworkReply* get(QNetworkAccessManager& network, const QUrl& url, const Limits& limits)
{
    return get(network, QNetworkRequest(url), limits);
}

QNetworkReply* get(QNetworkAccessManager& network, QNetworkRequest request, const Limits& limits)
{
    limit(request, limits);
    return capped(network.get(request), limits.bodyCap);
}

QNetworkReply* post(QNetworkAccessManager& network, QNetworkRequest request, const QByteArray& body,
                    const Limits& limits)
{
    limit(request, limits);
    return capped(network.post(request, body), limits.bodyCap);
}

QNetworkReply* put(QNetworkAccessManager& network, QNetworkRequest request, QIODevice* body, const Limits& limits)
{
    limit(request, limits);
    return capped(network.put(request, body), limits.bodyCap);
}

std::optional<QByteArray> bodyOf(QNetworkReply& reply, qint64 bodyCap)
{
    if (reply.error() != QNetworkReply::NoError) return std::nullopt;
    if (reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) return std::nullopt;
    const QByteArray body = reply.read(bodyCap + 1);
    if (body.isEmpty() || body.size() > bodyCap) return std::nullopt;
    return body;
}

std::optional<QJsonObject> jsonObjectOf(QNetworkReply& reply)
{
    const auto body = bodyOf(reply, Limits{}.bodyCap);
    if (!body) return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*body);
    if (!document.isObject()) return std::nullopt;
    return document.object();
}

bool isCoordinate(double latitude, double longitude)
{
    return std::isfinite(latitude) && std::isfinite(longitude) && std::abs(latitude) <= 90 &&
           std::abs(longitude) <= 180;
}

}  // namespace webservice
