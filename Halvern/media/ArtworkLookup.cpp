#include "media/ArtworkLookup.h"

#include "foundation/WebServiceReply.h"
#include "platform/LocalFile.h"

#include <QBuffer>
#include <QFutureWatcher>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>

#include <algorithm>
#include <memory>
#include <thread>

namespace {

// A search reply is JSON like any web service's answer; a cover may be a large image.
constexpr int maxRedirects = 5;
constexpr webservice::Limits searchLimits{webservice::Limits{}.bodyCap, ArtworkLookup::transferTimeoutMs, maxRedirects};
constexpr webservice::Limits coverLimits{ArtworkLookup::maxImageBytes, ArtworkLookup::transferTimeoutMs, maxRedirects};

bool isWebURL(const QUrl& url)
{
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

}  // namespace

ArtworkLookup::ArtworkLookup(Scheduler& scheduler, TitleSource currentTitle, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
    , currentTitle_(std::move(currentTitle))
    , network_(new QNetworkAccessManager(this))
{
}

ArtworkLookup::~ArtworkLookup() = default;

bool ArtworkLookup::isAllowedBaseURL(const QUrl& url) { return webservice::serviceBase(url.toString()).has_value(); }

QString ArtworkLookup::searchKey(const QString& title, const QString& artist, const QString& album)
{
    return artist + u'|' + album + u'|' + title;
}

std::optional<QUrl> ArtworkLookup::searchURL(const QUrl& base, const QString& title, const QString& artist,
                                             const QString& album)
{
    if (!isAllowedBaseURL(base)) return std::nullopt;
    const bool byAlbum = !album.isEmpty();
    const QString term = artist + u' ' + (byAlbum ? album : title);
    // Every value fully percent-encoded: a bare "+" would reach the catalogue as a blank.
    const QByteArray query =
        "term=" + QUrl::toPercentEncoding(term) + "&entity=" + (byAlbum ? "album" : "song") + "&limit=1";
    QUrl url = base;
    QString path = url.path();
    while (path.endsWith(u'/')) path.chop(1);
    url.setPath(path + QLatin1String("/search"));
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    return url;
}

std::optional<QUrl> ArtworkLookup::coverFromSearchReply(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject()) return std::nullopt;
    const QJsonValue results = document.object().value(QLatin1String("results"));
    if (!results.isArray() || results.toArray().isEmpty()) return std::nullopt;
    const QJsonValue first = results.toArray().first();
    if (!first.isObject()) return std::nullopt;
    const QJsonValue cover = first.toObject().value(QLatin1String("artworkUrl100"));
    if (!cover.isString()) return std::nullopt;
    QString text = cover.toString();
    text.replace(QLatin1String("100x100bb"), QLatin1String("600x600bb"));
    const QUrl url(text, QUrl::StrictMode);
    if (!isWebURL(url)) return std::nullopt;
    return url;
}

std::optional<QByteArray> ArtworkLookup::readLocalFile(const QString& path)
{
    return LocalFile::readRegular(path, maxImageBytes);
}

QImage ArtworkLookup::decodeCover(const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.size() > maxImageBytes) return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (!full.isValid() || qint64(full.width()) * full.height() > maxImagePixels) return {};
    // The centred square, scaled down (never up) to the side shown; the reader scales as it
    // decodes where the format allows.
    const double scale = std::min(1.0, double(shownSide) / std::min(full.width(), full.height()));
    const QSize scaled(std::max(1, qRound(full.width() * scale)), std::max(1, qRound(full.height() * scale)));
    const int side = std::min(scaled.width(), scaled.height());
    reader.setScaledSize(scaled);
    reader.setScaledClipRect(QRect((scaled.width() - side) / 2, (scaled.height() - side) / 2, side, side));
    QImage cover = reader.read();
    return cover.isNull() ? QImage() : cover.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void ArtworkLookup::offThread(std::function<QImage()> work, std::function<void(const QImage&)> done)
{
    auto promise = std::make_shared<QPromise<QImage>>();
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        const auto future = watcher->future();
        done(future.resultCount() > 0 ? future.result() : QImage());
    });
    watcher->setFuture(promise->future());
    // A thread of its own, left to finish alone: a read stuck in the kernel must hold neither
    // a shared pool's thread nor the app's exit.
    std::thread([promise, work = std::move(work)] {
        promise->start();
        promise->addResult(work());
        promise->finish();
    }).detach();
}

void ArtworkLookup::fetch(const QString& title, const QString& artist, const QString& album, const QString& artURL)
{
    if (title != remoteTitle_) remoteURL_.clear();
    const QUrl url(artURL, QUrl::StrictMode);
    if (!artURL.isEmpty() && url.isValid() && url.isLocalFile()) {
        requestLocal(url.toLocalFile(), title,
                     [this, title, artist, album] { fromTheWeb(title, artist, album, QUrl()); });
        return;
    }
    // Any other scheme is never opened: the catalogue answers instead.
    fromTheWeb(title, artist, album, !artURL.isEmpty() && isWebURL(url) ? url : QUrl());
}

void ArtworkLookup::fromTheWeb(const QString& title, const QString& artist, const QString& album, const QUrl& url)
{
    webRequest_ = scheduler_.after(webDelay, [this, title, artist, album, url] {
        if (currentTitle_() != title) return;
        if (url.isValid())
            requestRemote(url, title);
        else
            requestCatalog(title, artist, album);
    });
}

void ArtworkLookup::requestRemote(const QUrl& url, const QString& expectedTitle)
{
    if (url == remoteURL_ && expectedTitle == remoteTitle_) return;  // running or done for this track
    remoteURL_ = url;
    remoteTitle_ = expectedTitle;
    const auto failed = [this, url, expectedTitle] {
        // The next report of this track, still without a cover, tries again.
        if (remoteURL_ == url && remoteTitle_ == expectedTitle) remoteURL_.clear();
    };
    download(url, coverLimits, [this, expectedTitle, failed](std::optional<QByteArray> body) {
        if (!body) {
            failed();
            return;
        }
        offThread([body = std::move(*body)] { return decodeCover(body); },
                  [this, expectedTitle, failed](const QImage& cover) {
                      if (cover.isNull()) {
                          failed();
                          return;
                      }
                      if (currentTitle_() != expectedTitle) return;  // the track moved on meanwhile
                      emit found(cover);
                  });
    });
}

void ArtworkLookup::requestLocal(const QString& path, const QString& expectedTitle, std::function<void()> onFailure)
{
    if (localRunning_) return;  // the running read answers; the same track asks again later
    localRunning_ = true;
    const quint64 generation = ++localGeneration_;
    localExpectedTitle_ = expectedTitle;
    localFailure_ = std::move(onFailure);

    offThread(
        [reader = fileReader_, path] {
            const std::optional<QByteArray> bytes = reader(path);
            return bytes ? decodeCover(*bytes) : QImage();
        },
        [this, generation](const QImage& cover) { finishLocal(generation, cover); });
    // A read that hangs (a stalled network mount) must not block every later one.
    localWatchdog_ = scheduler_.after(localReadTimeout, [this, generation] { finishLocal(generation, {}); });
}

void ArtworkLookup::finishLocal(quint64 generation, const QImage& cover)
{
    if (!localRunning_ || generation != localGeneration_) return;  // already settled by the watchdog
    localRunning_ = false;
    localWatchdog_.cancel();
    const auto onFailure = std::exchange(localFailure_, {});
    if (cover.isNull() || currentTitle_() != localExpectedTitle_) {
        if (onFailure) onFailure();
        return;
    }
    emit found(cover);
}

void ArtworkLookup::requestCatalog(const QString& title, const QString& artist, const QString& album)
{
    if (artist.isEmpty()) return;
    const QString key = searchKey(title, artist, album);
    if (key == catalogQuery_) return;
    catalogQuery_ = key;  // kept before sending: a search that fails is not repeated for this key
    const auto url = searchURL(searchBaseURL_, title, artist, album);
    if (!url) return;
    download(*url, searchLimits, [this, title](std::optional<QByteArray> body) {
        if (!body) return;
        if (const auto cover = coverFromSearchReply(*body)) requestRemote(*cover, title);
    });
}

void ArtworkLookup::download(const QUrl& url, const webservice::Limits& limits,
                             std::function<void(std::optional<QByteArray>)> done)
{
    QNetworkReply* reply = webservice::get(*network_, url, limits);
    connect(reply, &QNetworkReply::finished, this, [reply, cap = limits.bodyCap, done = std::move(done)] {
        reply->deleteLater();
        done(webservice::bodyOf(*reply, cap));
    });
}
