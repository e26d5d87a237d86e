#pragma once

#include "foundation/Scheduler.h"
#include "foundation/WebServiceReply.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// Finds the cover of the current track: the player's own art URL (a web image or a local
// file), else a search of the music catalogue by artist and album or title. A cover found is
// decoded on a thread of its own, once, into what the island shows of it (decodeCover). The web
// is asked only for a track still current webDelay after it was asked for: a player changing
// track many times a second asks it nothing for the tracks that pass. Every lookup reports only
// while the current title still equals the title it was started for; every failure is silent. Nothing is cached except
// the last catalogue search key and the last cover address asked for the current title.
class ArtworkLookup final : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 maxImageBytes = 8 * 1024 * 1024;
    // A cover of more pixels is not decoded.
    static constexpr qint64 maxImagePixels = 4096 * 4096;
    // The side of the square a cover is decoded to: the largest cover the island shows (48
    // points) on a screen of three device pixels a point.
    static constexpr int shownSide = 144;
    static constexpr double localReadTimeout = 10;   // seconds; a read still running then has failed
    static constexpr int transferTimeoutMs = 15000;  // no byte for this long ends a download
    static constexpr double webDelay = 0.25;         // seconds

    using TitleSource = std::function<QString()>;
    // Reads a local art file; none when it is not a regular file under the cap.
    using FileReader = std::function<std::optional<QByteArray>(const QString& path)>;

    ArtworkLookup(Scheduler& scheduler, TitleSource currentTitle, QObject* parent = nullptr);
    ~ArtworkLookup() override;

    // The catalogue's address; https, or http on a loopback host. Anything else turns the
    // search off.
    void setSearchBaseURL(const QUrl& url) { searchBaseURL_ = url; }
    void setFileReader(FileReader reader) { fileReader_ = std::move(reader); }

    // Picks the source for a track and starts it.
    void fetch(const QString& title, const QString& artist, const QString& album, const QString& artURL);

    // The pure parts, shared with the fuzz target.
    static bool isAllowedBaseURL(const QUrl& url);
    static QString searchKey(const QString& title, const QString& artist, const QString& album);
    static std::optional<QUrl> searchURL(const QUrl& base, const QString& title, const QString& artist,
                                         const QString& album);
    // The cover address in a search reply, rewritten to the large size; none for anything else.
    static std::optional<QUrl> coverFromSearchReply(const QByteArray& body);
    // A cover file the player named, read whole when it is a regular file of up to maxImageBytes.
    static std::optional<QByteArray> readLocalFile(const QString& path);
    // What the island shows of encoded image bytes from outside: the centred square, at most
    // shownSide pixels a side; null for bytes that are no image, more than maxImageBytes or of
    // more than maxImagePixels. Reads a picture: never on the GUI thread.
    static QImage decodeCover(const QByteArray& bytes);

signals:
    // A cover, decoded, for the track whose title is still current.
    void found(const QImage& cover);

private:
    void requestRemote(const QUrl& url, const QString& expectedTitle);
    void requestLocal(const QString& path, const QString& expectedTitle, std::function<void()> onFailure);
    void requestCatalog(const QString& title, const QString& artist, const QString& album);
    // The cover at `url` when it is valid, else the catalogue's, once the track has stayed webDelay.
    void fromTheWeb(const QString& title, const QString& artist, const QString& album, const QUrl& url);
    // Downloads `url` within `limits`; `done` gets the body of a 200 reply, else nothing.
    void download(const QUrl& url, const webservice::Limits& limits,
                  std::function<void(std::optional<QByteArray>)> done);
    void finishLocal(quint64 generation, const QImage& cover);
    // Runs `work` on a thread of its own, left to finish alone, and `done` with its cover here,
    // unless this lookup is gone by then.
    void offThread(std::function<QImage()> work, std::function<void(const QImage&)> done);

    Scheduler& scheduler_;
    TitleSource currentTitle_;
    FileReader fileReader_ = &ArtworkLookup::readLocalFile;
    QNetworkAccessManager* network_;
    QUrl searchBaseURL_;
    QString catalogQuery_;
    // The cover address being or last downloaded and the title it was for: the same track
    // reported again does not download it again. A track of another title, or a download that
    // failed, forgets it.
    QUrl remoteURL_;
    QString remoteTitle_;

    // The local read in flight, at most one.
    quint64 localGeneration_ = 0;
    bool localRunning_ = false;
    QString localExpectedTitle_;
    std::function<void()> localFailure_;
    TaskHandle localWatchdog_;
    TaskHandle webRequest_;  // the one waiting for its track to stay
};
