#include "media/ArtworkLookup.h"
#include "media/MediaRemoteService.h"

#include "foundation/VirtualScheduler.h"
#include "platform/fakes/FakeMediaPlayers.h"
#include "support/FakeHttpServer.h"
#include "support/PngBytes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <algorithm>
#include <future>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr int kWaitMs = 5000;

// The catalogue on loopback: "/search" answers with a small cover's address, and the large cover
// is served only under its rewritten name. Covers can be held back until released.
class ArtworkLookupTest : public ::testing::Test {
protected:
    ArtworkLookupTest()
    {
        server.setHandler([this](const QByteArray& target) { return serve(target); });
        lookup.setSearchBaseURL(server.base());
    }

    QString base() const { return server.base().toString(); }
    QString coverURL() const { return base() + QStringLiteral("/art/600x600bb.png"); }
    std::vector<QByteArray> searches() const
    {
        std::vector<QByteArray> found;
        for (const QByteArray& target : server.targets()) {
            if (target.startsWith("/search")) found.push_back(target);
        }
        return found;
    }
    void releaseCovers()
    {
        holdCovers = false;
        for (const int request : std::exchange(heldCovers, {})) server.answer(request, {200, redSquarePng(4)});
    }

    std::optional<FakeHttpServer::Response> serve(const QByteArray& target)
    {
        if (target.startsWith("/search") && endlessSearch) {
            server.answerWithoutEnd(int(server.targets().size()) - 1);  // this request's index
            return std::nullopt;
        }
        if (target.startsWith("/search")) {
            const QByteArray cover = (base() + QStringLiteral("/art/100x100bb.png")).toUtf8();
            return FakeHttpServer::Response{200, R"({"resultCount":1,"results":[{"artworkUrl100":")" + cover + "\"}]}"};
        }
        if (target == "/art/600x600bb.png") {
            if (!holdCovers) return FakeHttpServer::Response{200, redSquarePng(4)};
            heldCovers.push_back(int(server.targets().size()) - 1);  // this request's index
            return std::nullopt;
        }
        if (target == "/art/huge.png")
            return FakeHttpServer::Response{200, redSquarePng(4) + QByteArray(ArtworkLookup::maxImageBytes, '\0')};
        if (target == "/art/endless.png") {
            server.answerWithoutEnd(int(server.targets().size()) - 1);
            return std::nullopt;
        }
        if (target == "/art/empty.png") return FakeHttpServer::Response{200, {}};
        if (target == "/art/flaky.png") {
            // The first request fails, as a server that is briefly down; later ones succeed.
            if (std::count(server.targets().cbegin(), server.targets().cend(), target) == 1)
                return FakeHttpServer::Response{503, {}};
            return FakeHttpServer::Response{200, redSquarePng(4)};
        }
        return FakeHttpServer::Response{404, {}};
    }

    QNetworkAccessManager& network() { return *lookup.findChild<QNetworkAccessManager*>(); }
    // Requests started and not yet deleted.
    qsizetype inFlight() { return network().findChildren<QNetworkReply*>().size(); }

    // Looks the cover up as a track that stays.
    void fetch(const QString& title, const QString& artist, const QString& album, const QString& artURL)
    {
        lookup.fetch(title, artist, album, artURL);
        scheduler.advance(ArtworkLookup::webDelay);
    }
    // Starts a lookup for `title` as the current track and waits for its cover.
    void fetchAndWait(const QString& title, const QString& artist, const QString& album, const QString& artURL = {})
    {
        currentTitle = title;
        const qsizetype before = found.size();
        fetch(title, artist, album, artURL);
        ASSERT_TRUE(found.size() > before || found.wait(kWaitMs)) << title.toStdString();
    }

    FakeHttpServer server;
    bool holdCovers = false;
    std::vector<int> heldCovers;  // request indexes
    bool endlessSearch = false;   // search replies stream without end
    VirtualScheduler scheduler;
    QString currentTitle;
    ArtworkLookup lookup{scheduler, [this] { return currentTitle; }};
    QSignalSpy found{&lookup, &ArtworkLookup::found};
    QTemporaryDir dir;
};

}  // namespace

TEST(ArtworkSearchURL, BuildsTheQueryFromArtistAndAlbumOrTitle)
{
    struct Case {
        const char* base;
        const char* title;
        const char* artist;
        const char* album;
        const char* expected;  // empty: no search
    } cases[] = {
        {"https://itunes.apple.com", "Song", "Artist", "Album",
         "https://itunes.apple.com/search?term=Artist%20Album&entity=album&limit=1"},
        // Without an album the title is searched as a song.
        {"https://itunes.apple.com/", "Song", "Artist", "",
         "https://itunes.apple.com/search?term=Artist%20Song&entity=song&limit=1"},
        // A "+" would arrive as a blank; non-ASCII goes as UTF-8.
        {"https://cat.example/api", "x", "A+B", "S\u00e3o Paulo & Co",
         "https://cat.example/api/search?term=A%2BB%20S%C3%A3o%20Paulo%20%26%20Co&entity=album&limit=1"},
        {"http://127.0.0.1:8080", "x", "A", "B", "http://127.0.0.1:8080/search?term=A%20B&entity=album&limit=1"},
        {"http://localhost", "x", "A", "B", "http://localhost/search?term=A%20B&entity=album&limit=1"},
        // Plain http leaves the machine only over https; other schemes never.
        {"http://cat.example", "x", "A", "B", ""},
        {"file:///tmp", "x", "A", "B", ""},
        {"", "x", "A", "B", ""},
    };
    for (const Case& c : cases) {
        const auto url = ArtworkLookup::searchURL(QUrl(QString::fromUtf8(c.base)), QString::fromUtf8(c.title),
                                                  QString::fromUtf8(c.artist), QString::fromUtf8(c.album));
        EXPECT_EQ(url ? url->toString(QUrl::FullyEncoded) : QString(), QString::fromUtf8(c.expected)) << c.base;
    }
}

TEST(ArtworkSearchReply, ReadsOnlyTheFirstResultsCoverAsALargeWebImage)
{
    struct Case {
        const char* body;
        const char* expected;  // empty: nothing usable
    } cases[] = {
        {R"({"results":[{"artworkUrl100":"https://img.example/a/100x100bb.jpg"},{"artworkUrl100":"https://x/y"}]})",
         "https://img.example/a/600x600bb.jpg"},
        {R"({"results":[{"artworkUrl100":"https://img.example/100x100bb/b-100x100bb.jpg"}]})",
         "https://img.example/600x600bb/b-600x600bb.jpg"},
        {R"({"results":[{"artworkUrl100":"https://img.example/cover.jpg"}]})", "https://img.example/cover.jpg"},
        {R"({"results":[]})", ""},
        {R"({"results":{"artworkUrl100":"https://img.example/a.jpg"}})", ""},
        {R"({"results":[{"artworkUrl100":42}]})", ""},
        {R"({"results":["https://img.example/a.jpg"]})", ""},
        {R"({"results":[{"artworkUrl60":"https://img.example/a.jpg"}]})", ""},
        {R"([{"artworkUrl100":"https://img.example/a.jpg"}])", ""},
        {R"({"results":[{"artworkUrl100":"file:///etc/passwd"}]})", ""},
        {R"({"results":[{"artworkUrl100":"https://"}]})", ""},
        {"not json", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        const auto url = ArtworkLookup::coverFromSearchReply(QByteArray(c.body));
        EXPECT_EQ(url ? url->toString() : QString(), QString::fromUtf8(c.expected)) << c.body;
    }
}

TEST(ArtworkLocalFile, ReadsOnlyARegularFileUnderTheCap)
{
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("cover.png"));
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    const QString huge = dir.filePath(QStringLiteral("huge.png"));
    const QString atCap = dir.filePath(QStringLiteral("cap.bin"));
    const QString empty = dir.filePath(QStringLiteral("empty.png"));
    {
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(redSquarePng(4));
    }
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const auto& [path, size] : {std::pair{huge, ArtworkLookup::maxImageBytes + 1},
                                     std::pair{atCap, ArtworkLookup::maxImageBytes}, std::pair{empty, qint64(0)}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(size));
    }

    EXPECT_EQ(ArtworkLookup::readLocalFile(image), redSquarePng(4));
    EXPECT_EQ(ArtworkLookup::readLocalFile(atCap).value_or(QByteArray()).size(), ArtworkLookup::maxImageBytes);
    // A FIFO with no writer would block an ordinary open; it is refused at once.
    for (const QString& refused : {fifo, huge, empty, dir.path(), dir.filePath(QStringLiteral("missing.png"))}) {
        EXPECT_FALSE(ArtworkLookup::readLocalFile(refused).has_value()) << refused.toStdString();
    }
}

TEST_F(ArtworkLookupTest, SearchesEachTrackOnceInARowAndAgainWhenItComesBack)
{
    fetchAndWait(QStringLiteral("A"), QStringLiteral("Artist"), QStringLiteral("Album A"));
    fetchAndWait(QStringLiteral("B"), QStringLiteral("Artist"), QStringLiteral("Album B"));
    fetchAndWait(QStringLiteral("A"), QStringLiteral("Artist"), QStringLiteral("Album A"));
    // The same key again, and a track without artist: no request at all.
    const qsizetype before = inFlight();
    fetch(QStringLiteral("A"), QStringLiteral("Artist"), QStringLiteral("Album A"), {});
    fetch(QStringLiteral("C"), QString(), QStringLiteral("Album C"), {});
    EXPECT_EQ(inFlight(), before);

    const std::vector<QByteArray> expected{"/search?term=Artist%20Album%20A&entity=album&limit=1",
                                           "/search?term=Artist%20Album%20B&entity=album&limit=1",
                                           "/search?term=Artist%20Album%20A&entity=album&limit=1"};
    EXPECT_EQ(searches(), expected);
    EXPECT_EQ(found.size(), 3);
    const QImage cover = found.at(0).at(0).value<QImage>();
    EXPECT_EQ(cover.size(), QSize(4, 4));
    EXPECT_EQ(cover.pixelColor(2, 2), QColor(Qt::red));
}

// Tracks that pass within a moment ask the web nothing; the one that stays is searched.
TEST_F(ArtworkLookupTest, TracksThatPassWithinAMomentAskTheWebNothing)
{
    for (int i = 0; i < 100; ++i) {
        currentTitle = QStringLiteral("Passing %1").arg(i);
        lookup.fetch(currentTitle, QStringLiteral("Artist"), currentTitle, {});
        lookup.fetch(currentTitle, QStringLiteral("Artist"), currentTitle, coverURL());
        scheduler.advance(ArtworkLookup::webDelay / 2);
    }
    EXPECT_EQ(inFlight(), 0);
    scheduler.advance(ArtworkLookup::webDelay / 2);
    ASSERT_TRUE(found.wait(kWaitMs));
    EXPECT_EQ(found.size(), 1);
    EXPECT_TRUE(searches().empty()) << "the cover the player named, without a search";
}

TEST_F(ArtworkLookupTest, SearchesASongWithoutAlbumAndSendsTheTermEncoded)
{
    fetchAndWait(QStringLiteral("S\u00e3o Paulo"), QStringLiteral("A+B"), QString());
    const std::vector<QByteArray> expected{"/search?term=A%2BB%20S%C3%A3o%20Paulo&entity=song&limit=1"};
    EXPECT_EQ(searches(), expected);
}

TEST_F(ArtworkLookupTest, ThePlayersArtURLIsUsedWithoutASearch)
{
    fetchAndWait(QStringLiteral("A"), QStringLiteral("Artist"), QStringLiteral("Album"), coverURL());
    EXPECT_TRUE(searches().empty());
}

TEST_F(ArtworkLookupTest, ThePlayersArtURLIsDownloadedOncePerTrackAndAgainWhenItComesBack)
{
    fetchAndWait(QStringLiteral("A"), QStringLiteral("Artist"), QString(), coverURL());
    // The same track reported again while it shows its cover: nothing is asked.
    const qsizetype before = inFlight();
    fetch(QStringLiteral("A"), QStringLiteral("Artist"), QString(), coverURL());
    EXPECT_EQ(inFlight(), before);
    fetchAndWait(QStringLiteral("B"), QStringLiteral("Artist"), QString(), coverURL());
    fetchAndWait(QStringLiteral("A"), QStringLiteral("Artist"), QString(), coverURL());
    EXPECT_EQ(server.targets().size(), 3);
    EXPECT_EQ(found.size(), 3);
}

TEST_F(ArtworkLookupTest, ADownloadThatEndsAfterTheTitleChangedIsDropped)
{
    holdCovers = true;
    currentTitle = QStringLiteral("A");
    fetch(currentTitle, QStringLiteral("Artist"), QString(), coverURL());
    QSignalSpy finished(&network(), &QNetworkAccessManager::finished);
    currentTitle = QStringLiteral("B");
    releaseCovers();
    ASSERT_TRUE(finished.wait(kWaitMs));
    EXPECT_EQ(found.size(), 0);

    // The same download for a track that still holds its title is applied.
    fetchAndWait(QStringLiteral("B"), QStringLiteral("Artist"), QString(), coverURL());
}

TEST_F(ArtworkLookupTest, ACoverThatIsTooLargeEmptyOrNotThereIsNeverApplied)
{
    QSignalSpy finished(&network(), &QNetworkAccessManager::finished);
    currentTitle = QStringLiteral("A");
    for (const char* path : {"/art/huge.png", "/art/empty.png", "/art/missing.png"}) {
        fetch(currentTitle, QStringLiteral("Artist"), QString(), base() + QLatin1String(path));
        ASSERT_TRUE(finished.wait(kWaitMs)) << path;
        EXPECT_EQ(found.size(), 0) << path;
    }
}

// A cover whose download failed is tried again by the next report of the same track that still
// has none; while one download runs, reports start no other.
TEST_F(ArtworkLookupTest, ACoverThatFailedIsTriedAgainAtTheNextReportOfTheTrack)
{
    QSignalSpy finished(&network(), &QNetworkAccessManager::finished);
    currentTitle = QStringLiteral("A");
    const QString flaky = base() + QStringLiteral("/art/flaky.png");
    fetch(currentTitle, QStringLiteral("Artist"), QString(), flaky);
    fetch(currentTitle, QStringLiteral("Artist"), QString(), flaky);
    EXPECT_EQ(inFlight(), 1) << "one download at a time";
    ASSERT_TRUE(finished.wait(kWaitMs));
    EXPECT_EQ(found.size(), 0);

    fetchAndWait(currentTitle, QStringLiteral("Artist"), QString(), flaky);
    EXPECT_EQ(server.targets().size(), 2);
}

TEST_F(ArtworkLookupTest, AReplyPastItsCapIsAbortedWhileItDownloads)
{
    // Neither body ever ends: only an abort during the transfer ends it before the time-out.
    struct Case {
        const char* what;
        bool endlessSearch;
        QString artURL;
    } cases[] = {{"a search reply past 1 MiB", true, {}},
                 {"a cover past 8 MiB", false, base() + QLatin1String("/art/endless.png")}};
    std::vector<QNetworkReply::NetworkError> errors;
    QObject::connect(&network(), &QNetworkAccessManager::finished, &lookup,
                     [&errors](QNetworkReply* reply) { errors.push_back(reply->error()); });
    for (const Case& c : cases) {
        endlessSearch = c.endlessSearch;
        QSignalSpy finished(&network(), &QNetworkAccessManager::finished);
        currentTitle = QString::fromUtf8(c.what);
        fetch(currentTitle, QStringLiteral("Artist"), currentTitle, c.artURL);
        ASSERT_TRUE(finished.wait(kWaitMs)) << c.what;
        EXPECT_EQ(errors.back(), QNetworkReply::OperationCanceledError) << c.what;
        EXPECT_EQ(found.size(), 0) << c.what;
    }
}

TEST_F(ArtworkLookupTest, ALocalArtFileIsAppliedAndOneThatIsNoImageFallsBackToTheCatalogue)
{
    const QString image = dir.filePath(QStringLiteral("cover.png"));
    const QString text = dir.filePath(QStringLiteral("cover.txt"));
    for (const auto& [path, bytes] : {std::pair{image, redSquarePng(4)}, std::pair{text, QByteArray("not an image")}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    fetchAndWait(QStringLiteral("A"), QStringLiteral("Artist"), QStringLiteral("Album"),
                 QUrl::fromLocalFile(image).toString());
    EXPECT_TRUE(searches().empty());

    // The file is read on a thread of its own; once it has failed, the catalogue is asked.
    currentTitle = QStringLiteral("B");
    lookup.fetch(currentTitle, QStringLiteral("Artist"), QStringLiteral("Album"), QUrl::fromLocalFile(text).toString());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            scheduler.advance(ArtworkLookup::webDelay);
            return found.size() == 2;
        },
        kWaitMs));
    EXPECT_EQ(searches().size(), 1u);

    // Any other scheme is never opened: the catalogue answers.
    fetchAndWait(QStringLiteral("C"), QStringLiteral("Artist"), QStringLiteral("Other"),
                 QStringLiteral("ftp://127.0.0.1/cover.png"));
    EXPECT_EQ(searches().size(), 2u);
}

TEST_F(ArtworkLookupTest, ALocalReadThatHangsFailsAfterTenSecondsAndItsLateAnswerIsIgnored)
{
    auto gate = std::make_shared<std::promise<void>>();
    std::shared_future<void> opened = gate->get_future().share();
    lookup.setFileReader([opened](const QString&) {
        opened.wait();
        return std::optional<QByteArray>(redSquarePng(4));
    });
    currentTitle = QStringLiteral("A");
    lookup.fetch(currentTitle, QStringLiteral("Artist"), QStringLiteral("Album"), QStringLiteral("file:///slow.png"));
    // A second read while one hangs is dropped.
    lookup.fetch(currentTitle, QStringLiteral("Artist"), QStringLiteral("Album"), QStringLiteral("file:///slow.png"));
    scheduler.advance(ArtworkLookup::localReadTimeout - 0.1);
    EXPECT_EQ(inFlight(), 0);
    scheduler.advance(0.1);
    EXPECT_EQ(inFlight(), 0);
    scheduler.advance(ArtworkLookup::webDelay);
    EXPECT_EQ(inFlight(), 1);  // the catalogue search

    gate->set_value();
    ASSERT_TRUE(found.wait(kWaitMs));
    EXPECT_EQ(found.size(), 1);
    EXPECT_EQ(searches().size(), 1u);
}

// What the island shows of a cover: the centred square, never larger than shown; and nothing of
// what is no picture, too many bytes or too many pixels.
TEST(ArtworkCover, DecodesOnlyTheSquareShown)
{
    QImage halves(600, 300, QImage::Format_RGB32);
    halves.fill(Qt::green);
    QPainter(&halves).fillRect(300, 0, 300, 300, Qt::magenta);
    const QImage wide = ArtworkLookup::decodeCover(pngBytes(halves));
    EXPECT_EQ(wide.size(), QSize(ArtworkLookup::shownSide, ArtworkLookup::shownSide));
    EXPECT_EQ(wide.pixelColor(10, 70), QColor(Qt::green));
    EXPECT_EQ(wide.pixelColor(ArtworkLookup::shownSide - 10, 70), QColor(Qt::magenta));
    EXPECT_EQ(ArtworkLookup::decodeCover(redSquarePng(4)).size(), QSize(4, 4)) << "a small cover is not enlarged";

    QImage tooMany(4097, 4096, QImage::Format_Mono);
    tooMany.fill(0);
    for (const QByteArray& refused :
         {QByteArray(), QByteArray("not an image at all"), redSquarePng(4).left(30), pngBytes(tooMany),
          redSquarePng(4) + QByteArray(ArtworkLookup::maxImageBytes, '\0')})
        EXPECT_TRUE(ArtworkLookup::decodeCover(refused).isNull()) << refused.size();
}

// A paused track's cover is not looked up while nothing shows it: the resting island shows only
// a playing track's. It is looked up once the track plays, or once a view that shows a paused
// track's cover asks, and from then on for every track.
TEST(MediaCovers, APausedTracksCoverWaitsUntilItPlaysOrIsShown)
{
    const auto reading = [](const QString& title, const QString& status) {
        return MediaPlayerReading{QStringLiteral("Player"),
                                  {title, QStringLiteral("Artist"), title + QStringLiteral(" album"), 180, 5, status}};
    };
    for (const bool byPlaying : {true, false}) {
        SCOPED_TRACE(byPlaying ? "it plays" : "a view shows it");
        FakeHttpServer server;
        server.setHandler([](const QByteArray&) { return FakeHttpServer::Response{404, {}}; });
        VirtualScheduler scheduler;
        FakeMediaPlayers players;
        players.players = {reading(QStringLiteral("A"), QStringLiteral("Paused"))};
        MediaRemoteService media(scheduler, &players);
        media.setArtworkSearchBaseURL(server.base());
        media.start();
        ASSERT_EQ(media.state().title, QStringLiteral("A"));
        scheduler.advance(10 * ArtworkLookup::webDelay);
        EXPECT_TRUE(media.findChildren<QNetworkReply*>().isEmpty()) << "no request made";

        if (byPlaying)
            players.report(reading(QStringLiteral("A"), QStringLiteral("Playing")));
        else
            media.showCovers();
        scheduler.advance(ArtworkLookup::webDelay);
        ASSERT_TRUE(server.waitForRequests(1));
        EXPECT_TRUE(server.targets().last().contains("A%20album"));

        // A view asked: the next paused track's cover is looked up at once.
        if (byPlaying) continue;
        players.report(reading(QStringLiteral("B"), QStringLiteral("Paused")));
        scheduler.advance(ArtworkLookup::webDelay);
        ASSERT_TRUE(server.waitForRequests(2));
        EXPECT_TRUE(server.targets().last().contains("B%20album"));
    }
}
