#include "skins/FaviconProvider.h"

#include "foundation/WebServiceReply.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

FaviconProvider::FaviconProvider(std::function<QString()> origin, QObject* parent)
    : QObject(parent)
    , origin_(std::move(origin))
{
}

FaviconProvider::~FaviconProvider() = default;

QNetworkAccessManager& FaviconProvider::network()
{
    if (!network_) network_ = new QNetworkAccessManager(this);
    return *network_;
}

std::optional<QUrl> FaviconProvider::requestURL(const QString& origin, const QString& domain)
{
    if (domain.isEmpty()) return std::nullopt;
    std::optional<QUrl> url = webservice::serviceBase(origin);
    if (!url) return std::nullopt;
    url = webservice::withPath(*url, QStringLiteral("/s2/favicons"));
    url->setQuery(QStringLiteral("sz=64&domain=") + QString::fromLatin1(QUrl::toPercentEncoding(domain)),
                  QUrl::StrictMode);
    if (!url->isValid()) return std::nullopt;
    return url;
}

std::optional<QImage> FaviconProvider::decode(const QByteArray& body)
{
    QBuffer buffer;
    buffer.setData(body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || size.width() > kMostSide || size.height() > kMostSide) {
        return std::nullopt;
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) return std::nullopt;
    return image;
}

std::optional<QImage> FaviconProvider::icon(const std::optional<QString>& domain)
{
    if (!domain || domain->isEmpty()) return std::nullopt;
    if (const auto cached = cache_.constFind(*domain); cached != cache_.cend()) return *cached;
    if (inflight_.contains(*domain)) return std::nullopt;
    const std::optional<QUrl> url = requestURL(origin_ ? origin_() : QString(), *domain);
    // An origin the rule refuses asks nothing; a later ask tries again (the setting may change).
    if (!url) return std::nullopt;
    inflight_.insert(*domain);
    QNetworkReply* reply = webservice::get(network(), *url, {kMostBytes, kTimeoutMs, 5});
    connect(reply, &QNetworkReply::finished, this, [this, reply, key = *domain] {
        reply->deleteLater();
        inflight_.remove(key);
        const std::optional<QByteArray> body = webservice::bodyOf(*reply, kMostBytes);
        const std::optional<QImage> image = body ? decode(*body) : std::nullopt;
        if (!image) return;
        cache_.insert(key, *image);
        ++version_;
        emit versionChanged(version_);
    });
    return std::nullopt;
}
