#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;

// Sites' icons for the browser skin, fetched once per domain from a favicon web service and
// kept in memory for the life of the process. icon() answers from memory at once and starts at
// most one request per domain at a time; each icon stored raises `version`, on which the views
// that asked redraw. A failed request is tried again at the next ask.
class FaviconProvider final : public QObject {
    Q_OBJECT
    Q_PROPERTY(int version READ version NOTIFY versionChanged)
public:
    static constexpr qint64 kMostBytes = 256 * 1024;
    static constexpr int kTimeoutMs = 10'000;
    // Larger pictures are not decoded.
    static constexpr int kMostSide = 512;

    // `origin` gives the service's origin when a request starts (a setting); it must pass the
    // web-service rule (https, or http to this machine).
    explicit FaviconProvider(std::function<QString()> origin, QObject* parent = nullptr);
    ~FaviconProvider() override;

    int version() const { return version_; }
    // The icon of `domain`, or none (no domain, not fetched yet, or being fetched).
    std::optional<QImage> icon(const std::optional<QString>& domain);

    // The request for `domain` at `origin`: "/s2/favicons?sz=64&domain=" and the domain
    // percent-encoded; none for an origin the rule refuses or an empty domain.
    static std::optional<QUrl> requestURL(const QString& origin, const QString& domain);
    // A picture from a body: a real image of at most kMostSide on each side.
    static std::optional<QImage> decode(const QByteArray& body);

signals:
    void versionChanged(int version);

private:
    QNetworkAccessManager& network();

    std::function<QString()> origin_;
    QNetworkAccessManager* network_ = nullptr;  // made at the first request
    QHash<QString, QImage> cache_;
    QSet<QString> inflight_;
    int version_ = 0;
};
