#include "skins/BrowserBookmarks.h"

#include "foundation/VirtualScheduler.h"
#include "platform/ActiveWindow.h"
#include "platform/fakes/FakeActiveWindow.h"
#include "platform/WindowKeystrokes.h"
#include "platform/fakes/FakeWindowKeystrokes.h"
#include "skins/BrowserKeys.h"

#include "support/Sanitizers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/time.h>

namespace {

QJsonObject url(const QString& id, const QString& name, const QString& address)
{
    return {{"type", "url"}, {"id", id}, {"name", name}, {"url", address}};
}

QJsonObject folder(const QJsonArray& children) { return {{"type", "folder"}, {"name", "F"}, {"children", children}}; }

QByteArray chromiumFile(const QJsonArray& bar)
{
    return QJsonDocument(QJsonObject{{"roots", QJsonObject{{"bookmark_bar", QJsonObject{{"children", bar}}}}}})
        .toJson();
}

QStringList urlsOf(const QList<Bookmark>& items)
{
    QStringList urls;
    for (const Bookmark& item : items) urls.append(item.url);
    return urls;
}

}  // namespace

TEST(BrowserBookmarksTest, WalksTheChromiumBar)
{
    QJsonArray sixty;
    for (int i = 0; i < 60; ++i) sixty.append(url(QString::number(i), "f", QStringLiteral("https://f%1.test/").arg(i)));
    QJsonArray folderFirst{folder(sixty)};
    for (int i = 0; i < 5; ++i) folderFirst.append(url("t", "t", QStringLiteral("https://top%1.test/").arg(i)));
    const QList<Bookmark> capped = BrowserBookmarks::readChromium(chromiumFile(folderFirst));
    ASSERT_EQ(capped.size(), 50);
    EXPECT_EQ(capped.front().url, "https://f0.test/");
    EXPECT_EQ(capped.back().url, "https://f49.test/");

    // Web addresses only, exactly http and https; missing names and ids fall back to the URL;
    // entries of the wrong kind are skipped.
    const QJsonArray mixed{
        url("1", "Docs", "https://docs.test/"),
        url("2", "Bookmarklet", "javascript:alert(1)"),
        url("3", "Look-alike", "httpx://evil.test/"),
        url("4", "File", "file:///etc/passwd"),
        url("5", "Plain", "HTTP://plain.test/"),
        QJsonObject{{"type", "url"}, {"url", "https://bare.test/"}},
        QJsonObject{{"type", "url"}, {"id", 7}, {"name", 8}, {"url", "https://numbers.test/"}},
        QJsonObject{{"type", "url"}, {"url", 42}},
        QJsonValue("a string node"),
        QJsonValue(17),
        folder({url("9", "Nested", "https://nested.test/"), QJsonValue::Null}),
        QJsonObject{{"children", QJsonArray{url("10", "Untyped parent", "https://untyped.test/")}}},
    };
    const QList<Bookmark> items = BrowserBookmarks::readChromium(chromiumFile(mixed));
    EXPECT_EQ(urlsOf(items), (QStringList{"https://docs.test/", "HTTP://plain.test/", "https://bare.test/",
                                          "https://numbers.test/", "https://nested.test/", "https://untyped.test/"}));
    EXPECT_EQ(items[0], (Bookmark{"1", "Docs", "https://docs.test/"}));
    EXPECT_EQ(items[2], (Bookmark{"https://bare.test/", "https://bare.test/", "https://bare.test/"}));
    EXPECT_EQ(items[3], (Bookmark{"https://numbers.test/", "https://numbers.test/", "https://numbers.test/"}));

    for (const QByteArray& broken :
         {QByteArray(), QByteArray("[]"), QByteArray("{\"roots\": 1}"), QByteArray("{\"roots\":{\"bookmark_bar\":{}}}"),
          QByteArray("{\"roots\":{\"bookmark_bar\":{\"children\":{}}}}"), QByteArray("{not json")}) {
        EXPECT_TRUE(BrowserBookmarks::readChromium(broken).isEmpty()) << broken.constData();
    }
}

TEST(BrowserBookmarksTest, DeepFoldersCostNoStack)
{
    // 10,000 folders deep: refused whole, without recursion.
    QByteArray deep = "{\"roots\":{\"bookmark_bar\":{\"children\":[";
    for (int i = 0; i < 10'000; ++i) deep += "{\"type\":\"folder\",\"children\":[";
    deep += "{\"type\":\"url\",\"url\":\"https://deep.test/\"}";
    for (int i = 0; i < 10'000; ++i) deep += "]}";
    deep += "]}}}";
    EXPECT_TRUE(BrowserBookmarks::readChromium(deep).isEmpty());

    // Folders the parser takes but nested past the walk's limit are not entered; the rest stays.
    QJsonArray nested{url("d", "Deep", "https://deep.test/")};
    for (int i = 0; i < 100; ++i) nested = QJsonArray{folder(nested)};
    nested.append(url("s", "Shallow", "https://shallow.test/"));
    EXPECT_EQ(urlsOf(BrowserBookmarks::readChromium(chromiumFile(nested))), QStringList{"https://shallow.test/"});
}

TEST(BrowserBookmarksTest, WebAddressesAreExactlyHttpAndHttps)
{
    for (const char* good : {"http://a.test/", "https://a.test", "HTTPS://A.TEST/x?y#z"}) {
        EXPECT_TRUE(BrowserBookmarks::isWebAddress(good)) << good;
    }
    for (const char* bad : {"httpx://a.test/", "https:/", "javascript:alert(1)", "file:///tmp/x", "ftp://a.test/", "",
                            "a.test", "http//a.test", "https://", "-https://a.test"}) {
        EXPECT_FALSE(BrowserBookmarks::isWebAddress(bad)) << bad;
    }
}

// Loads and waits for the reading in the background.
void loadNow(BrowserBookmarks& bookmarks, const QString& bundleID)
{
    bookmarks.load(bundleID);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bookmarks.isLoading(); }, 10000));
}

QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(LUMEVA_TEST_DATA "/data/firefox/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class BrowserBookmarksStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        desktop.configHome = home.path();
        desktop.home = home.path();
        // Only Chrome is installed.
        desktop.openInBrowser = [this](const QString& bundleID, const QString&, const QString& url) {
            if (bundleID != "com.google.Chrome") return false;
            started.append(QStringList{bundleID, url});
            return programStarts;
        };
        desktop.openWithDefault = [this](const QString& url) { openedWithDefault.append(url); };
    }

    void writeChrome(const QJsonArray& bar)
    {
        QDir(home.path()).mkpath("google-chrome/Default");
        QFile file(home.path() + "/google-chrome/Default/Bookmarks");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(chromiumFile(bar));
    }

    // The profile Firefox made, under the XDG config folder as newer releases keep it; empty if
    // it could not be written.
    QString firefoxProfile()
    {
        const QString firefox = home.filePath("mozilla/firefox");
        const QString profile = firefox + "/9p4fkm8e.default-esr";
        if (!QDir().mkpath(profile)) return {};
        for (const char* name : {"profiles.ini", "installs.ini"}) {
            QFile file(firefox + '/' + name);
            if (!file.open(QIODevice::WriteOnly) || file.write(fixture(name)) < 0) return {};
        }
        return profile;
    }

    QTemporaryDir home;
    BrowserBookmarks::Desktop desktop;
    QList<QStringList> started;
    QStringList openedWithDefault;
    bool programStarts = true;
    VirtualScheduler scheduler;
};

TEST_F(BrowserBookmarksStoreTest, LoadsTheBarOfTheBrowserInFront)
{
    EXPECT_EQ(BrowserBookmarks::chromiumFile("com.brave.Browser", "/h/.config"),
              "/h/.config/BraveSoftware/Brave-Browser/Default/Bookmarks");
    EXPECT_EQ(BrowserBookmarks::chromiumFile("com.microsoft.edgemac", "/c"), "/c/microsoft-edge/Default/Bookmarks");
    EXPECT_EQ(BrowserBookmarks::chromiumFile("com.vivaldi.Vivaldi", "/c"), "/c/vivaldi/Default/Bookmarks");
    EXPECT_EQ(BrowserBookmarks::chromiumFile("org.chromium.Chromium", "/c"), "/c/chromium/Default/Bookmarks");
    EXPECT_EQ(BrowserBookmarks::chromiumFile("com.operasoftware.Opera", "/c"), "/c/opera/Bookmarks");
    for (const char* none : {"org.mozilla.firefox", "company.thebrowser.Browser", "com.apple.Safari",
                             "com.google.Chrome.canary", "ai.perplexity.comet"}) {
        EXPECT_FALSE(BrowserBookmarks::chromiumFile(none, "/c")) << none;
    }

    writeChrome({url("1", "Docs", "https://docs.test/")});
    BrowserBookmarks bookmarks(nullptr, scheduler, desktop);
    loadNow(bookmarks, "com.google.Chrome");
    EXPECT_EQ(urlsOf(bookmarks.items()), QStringList{"https://docs.test/"});
    EXPECT_TRUE(bookmarks.contains(QStringLiteral("https://docs.test/")));
    EXPECT_FALSE(bookmarks.contains(QStringLiteral("https://other.test/")));
    EXPECT_FALSE(bookmarks.contains(std::nullopt));

    // With entries, a second load of the same browser keeps them (the file is not read again).
    writeChrome({url("2", "News", "https://news.test/")});
    loadNow(bookmarks, "com.google.Chrome");
    EXPECT_EQ(urlsOf(bookmarks.items()), QStringList{"https://docs.test/"});

    loadNow(bookmarks, "org.mozilla.firefox");
    EXPECT_TRUE(bookmarks.items().isEmpty());
    loadNow(bookmarks, "com.google.Chrome");
    EXPECT_EQ(urlsOf(bookmarks.items()), QStringList{"https://news.test/"});

    // Too large a file is not read.
    QFile big(home.path() + "/google-chrome/Default/Bookmarks");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.resize(BrowserBookmarks::kMostFileBytes + 1);
    big.close();
    loadNow(bookmarks, "org.mozilla.firefox");
    loadNow(bookmarks, "com.google.Chrome");
    EXPECT_TRUE(bookmarks.items().isEmpty());
}

TEST_F(BrowserBookmarksStoreTest, OpensWebAddressesAsOneArgument)
{
    BrowserBookmarks bookmarks(nullptr, scheduler, desktop);
    const Bookmark tricky{"1", "T", "https://a.test/?q=1;rm%20-rf%20~&x=$(id)"};
    bookmarks.open(tricky, QStringLiteral("com.google.Chrome"), "Chrome");
    EXPECT_EQ(started, (QList<QStringList>{{"com.google.Chrome", tricky.url}}));

    // A browser not installed, no browser, or one that does not start: the default handler.
    bookmarks.open({"2", "N", "https://news.test/"}, QStringLiteral("com.brave.Browser"), "Brave");
    bookmarks.open({"3", "N", "http://plain.test/"}, std::nullopt);
    programStarts = false;
    bookmarks.open({"4", "N", "https://again.test/"}, QStringLiteral("com.google.Chrome"), "Chrome");
    EXPECT_EQ(openedWithDefault, (QStringList{"https://news.test/", "http://plain.test/", "https://again.test/"}));

    // Other schemes are never opened.
    started.clear();
    openedWithDefault.clear();
    for (const char* bad : {"javascript:alert(1)", "file:///etc/passwd", "httpx://a.test/", "smb://host/share"}) {
        bookmarks.open({"x", "x", bad}, QStringLiteral("com.google.Chrome"), "Chrome");
        bookmarks.open({"x", "x", bad}, std::nullopt);
    }
    EXPECT_TRUE(started.isEmpty());
    EXPECT_TRUE(openedWithDefault.isEmpty());
}

TEST_F(BrowserBookmarksStoreTest, AddingSendsTheShortcutThenConfirmsThenReloads)
{
    FakeActiveWindow window;
    FakeWindowKeystrokes keystrokes;
    BrowserKeys keys(&window, &keystrokes, scheduler);
    BrowserBookmarks bookmarks(&keys, scheduler, desktop);
    const WindowIdentity chrome{"Google-chrome", "google-chrome", 4242};
    window.activate(chrome, "Docs", 77);
    writeChrome({url("1", "Docs", "https://docs.test/")});
    loadNow(bookmarks, "com.google.Chrome");

    bookmarks.addCurrent(4242);
    ASSERT_TRUE(keystrokes.pending());
    EXPECT_EQ(keystrokes.pending()->window, 77u);
    EXPECT_EQ(keystrokes.pending()->keys, QList<Keystroke>{BrowserKeys::addBookmark()});
    // The browser is never raised for its keys.
    EXPECT_EQ(keystrokes.pending()->afterwards, WindowKeystrokes::Afterwards::onlyIfAlreadyInFront);
    EXPECT_TRUE(keystrokes.confirm());
    QCoreApplication::processEvents();
    scheduler.advance(0.3);
    EXPECT_FALSE(keystrokes.pending());
    scheduler.advance(0.05);
    ASSERT_TRUE(keystrokes.pending());
    EXPECT_EQ(keystrokes.pending()->keys, QList<Keystroke>{BrowserKeys::confirm()});
    EXPECT_TRUE(keystrokes.confirm());
    QCoreApplication::processEvents();

    writeChrome({url("1", "Docs", "https://docs.test/"), url("2", "New", "https://new.test/")});
    scheduler.advance(0.4);
    EXPECT_FALSE(bookmarks.isLoading());
    scheduler.advance(0.1);
    // The bar read before stays while the file is read again.
    EXPECT_TRUE(bookmarks.isLoading());
    EXPECT_EQ(bookmarks.items().size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bookmarks.isLoading(); }, 10000));
    EXPECT_EQ(urlsOf(bookmarks.items()), (QStringList{"https://docs.test/", "https://new.test/"}));
    EXPECT_EQ(keystrokes.typed.size(), 2);
}

TEST_F(BrowserBookmarksStoreTest, NoReturnGoesOnceFocusLeftTheBrowser)
{
    FakeActiveWindow window;
    FakeWindowKeystrokes keystrokes;
    BrowserKeys keys(&window, &keystrokes, scheduler);
    BrowserBookmarks bookmarks(&keys, scheduler, desktop);
    window.activate(WindowIdentity{"Google-chrome", "google-chrome", 4242}, "Docs", 77);

    bookmarks.addCurrent(4242);
    ASSERT_TRUE(keystrokes.confirm());
    QCoreApplication::processEvents();
    // A dialog of another program comes to the front before the Return.
    window.activate(WindowIdentity{"Dialog", "dialog", 999}, "Delete everything?", 88);
    scheduler.advance(0.32);
    EXPECT_FALSE(keystrokes.pending());
    EXPECT_EQ(keystrokes.typed.size(), 1);

    // A browser of another process does not count either, nor does a window of no process.
    keys.press(4242, BrowserKeys::newTab());
    window.activate(WindowIdentity{"Google-chrome", "google-chrome", 0}, "x", 90);
    keys.press(0, BrowserKeys::newTab());
    EXPECT_FALSE(keystrokes.pending());
}

// Debian's Chromium with two profiles: every profile `Local State` names is read, the one used
// last first, an address once; a name that is no plain folder is never followed.
TEST_F(BrowserBookmarksStoreTest, ReadsEveryProfileTheBrowserNames)
{
    const auto writeFile = [this](const QString& relative, const QByteArray& bytes) {
        QDir(home.path()).mkpath(QFileInfo(relative).path());
        QFile file(home.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    writeFile("chromium/Default/Bookmarks",
              chromiumFile({url("1", "Docs", "https://docs.test/"), url("2", "News", "https://news.test/")}));
    writeFile("chromium/Profile 1/Bookmarks",
              chromiumFile({url("1", "Mail", "https://mail.test/"), url("2", "Docs again", "https://docs.test/")}));
    writeFile("secret/Bookmarks", chromiumFile({url("1", "Elsewhere", "https://elsewhere.test/")}));
    writeFile(
        "chromium/Local State",
        R"json({"profile":{"last_used":"Profile 1","info_cache":{"Default":{},"Profile 1":{},"../secret":{},"/abs":{}}}})json");
    BrowserBookmarks bookmarks(nullptr, scheduler, desktop);
    loadNow(bookmarks, "org.chromium.Chromium");
    EXPECT_EQ(urlsOf(bookmarks.items()),
              (QStringList{"https://mail.test/", "https://docs.test/", "https://news.test/"}));

    // Without a readable Local State the default profile is read; Opera keeps its bar in its folder.
    writeFile("chromium/Local State", "not json");
    loadNow(bookmarks, "org.mozilla.firefox");
    loadNow(bookmarks, "org.chromium.Chromium");
    EXPECT_EQ(urlsOf(bookmarks.items()), (QStringList{"https://docs.test/", "https://news.test/"}));
    writeFile("opera/Bookmarks", chromiumFile({url("1", "Opera", "https://opera.test/")}));
    loadNow(bookmarks, "com.operasoftware.Opera");
    EXPECT_EQ(urlsOf(bookmarks.items()), QStringList{"https://opera.test/"});
}

// A bookmark file is read as a stream, only as far as the bar goes: the many megabytes of a
// profile's other bookmarks are never held, whether they come after its bar or before it.
TEST_F(BrowserBookmarksStoreTest, LargeBookmarkFilesAreReadWithoutBeingHeldInMemory)
{
    if (kUnderAddressSanitizer) GTEST_SKIP() << "the reading's time and memory bounds are a plain build's";
    // Written a piece at a time, so that making them raises no peak of this process's own.
    const auto writeProfile = [this](const QString& profile, bool barFirst, const QString& barURL) {
        QDir(home.path()).mkpath("chromium/" + profile);
        QFile file(home.filePath("chromium/" + profile + "/Bookmarks"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray bar = R"("bookmark_bar":{"children":[{"id":"1","name":"Bar","type":"url","url":")" +
                               barURL.toUtf8() + R"("}],"name":"Bookmarks bar","type":"folder"})";
        file.write(R"({"checksum":"0","roots":{)");
        if (barFirst) file.write(bar + ",");
        file.write(R"("other":{"children":[)");
        for (int i = 0; i < 160'000; ++i) {
            file.write(
                QStringLiteral(R"(%1{"id":"%2","name":"Other bookmark %2","type":"url","url":"https://other.test/%2"})")
                    .arg(i ? "," : "")
                    .arg(i)
                    .toUtf8());
        }
        file.write(R"(],"name":"Other bookmarks","type":"folder"})");
        if (!barFirst) file.write("," + bar);
        file.write(R"(},"version":1})");
        ASSERT_GT(file.size(), 12 * 1024 * 1024);
    };
    writeProfile("Default", true, "https://first.test/");
    writeProfile("Profile 1", false, "https://last.test/");
    QFile state(home.filePath("chromium/Local State"));
    ASSERT_TRUE(state.open(QIODevice::WriteOnly));
    state.write(R"({"profile":{"last_used":"Default","info_cache":{"Default":{},"Profile 1":{}}}})");
    state.close();

    const auto peakKilobytes = [] {
        struct rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        return qint64(usage.ru_maxrss);
    };
    const qint64 before = peakKilobytes();
    BrowserBookmarks bookmarks(nullptr, scheduler, desktop);
    loadNow(bookmarks, "org.chromium.Chromium");
    EXPECT_EQ(urlsOf(bookmarks.items()), (QStringList{"https://first.test/", "https://last.test/"}));
    EXPECT_LT(peakKilobytes() - before, 8 * 1024);
}

namespace {

// A places database as Firefox keeps it: its tables and rows (from the fixture), write-ahead
// logging, held open and locked as Firefox holds it while it runs.
class FirefoxPlaces {
public:
    explicit FirefoxPlaces(const QString& path)
    {
        if (sqlite3_open(QFile::encodeName(path).constData(), &connection_) != SQLITE_OK) return;
        ok_ = run("PRAGMA journal_mode=WAL") && run("PRAGMA wal_autocheckpoint=0") && run(fixture("places.sql"));
    }
    ~FirefoxPlaces() { sqlite3_close(connection_); }
    bool ok() const { return ok_; }
    bool run(const QByteArray& sql)
    {
        return sqlite3_exec(connection_, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }

private:
    sqlite3* connection_ = nullptr;
    bool ok_ = false;
};

}  // namespace

TEST(BrowserBookmarksTest, FindsFirefoxsProfiles)
{
    // As Firefox ESR wrote them: the installation's default first, then the profile marked default.
    EXPECT_EQ(BrowserBookmarks::firefoxProfiles(fixture("profiles.ini"), fixture("installs.ini")),
              (QStringList{"9p4fkm8e.default-esr", "k3g3yky2.default"}));
    EXPECT_EQ(BrowserBookmarks::firefoxProfiles(fixture("profiles.ini"), {}),
              (QStringList{"9p4fkm8e.default-esr", "k3g3yky2.default"}));

    const QByteArray odd =
        "[Profile0]\nPath=../../.ssh\nDefault=1\n[Profile1]\nPath=/home/u/ff\n"
        "[Profile2]\nPath=a/../../b\n[Profile3]\nPath=\n[Profile4]\r\nPath = kept.default \r\n"
        "Path-without-section\n[Install]\nDefault=/home/u/ff\n[Install2]\nDefault=:/../../.ssh\n";
    EXPECT_EQ(BrowserBookmarks::firefoxProfiles(odd, "garbage\n[\n=\n"), (QStringList{"/home/u/ff", "kept.default"}));
    EXPECT_TRUE(BrowserBookmarks::firefoxProfiles(
                    QByteArray(BrowserBookmarks::kMostProfileListBytes + 1, '\n') + "[Profile0]\nPath=late\n", {})
                    .isEmpty());
}

TEST_F(BrowserBookmarksStoreTest, ReadsFirefoxsToolbarFromACopyOfItsPlaces)
{
    const QString profile = firefoxProfile();
    ASSERT_FALSE(profile.isEmpty());
    FirefoxPlaces places(profile + "/places.sqlite");
    ASSERT_TRUE(places.ok());
    // Added while Firefox runs: on the toolbar after its folder, the latest only in the log.
    ASSERT_TRUE(places.run(
        "INSERT INTO moz_bookmarks VALUES(14,1,1,3,1,'Alpha notes',NULL,NULL,1797328357999000,1797328357999000,"
        "'AlphaNotes01',1,1);"
        "INSERT INTO moz_bookmarks VALUES(15,3,NULL,3,2,NULL,NULL,NULL,1,1,'Separator001',1,1);"
        "INSERT INTO moz_places(id,url,guid) VALUES(7,'javascript:alert(1)','Bookmarklet1');"
        "INSERT INTO moz_bookmarks VALUES(16,1,7,3,3,'Bookmarklet',NULL,NULL,1,1,'Bookmarklet2',1,1);"
        "INSERT INTO moz_places(id,url,guid) VALUES(8,'https://gamma.example/',NULL);"
        "INSERT INTO moz_bookmarks VALUES(17,1,8,3,4,'Gamma\u0007 log',NULL,NULL,1,1,'GammaLog0001',1,1);"));
    ASSERT_TRUE(places.run("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;"));
    ASSERT_TRUE(QFileInfo(profile + "/places.sqlite-wal").size() > 0);
    // The live database is locked: read as it is, it gives nothing.
    EXPECT_TRUE(BrowserBookmarks::readFirefoxPlaces(profile + "/places.sqlite").isEmpty());

    // The copy is made in a temporary folder of the test's own, and gone afterwards.
    QTemporaryDir temporary;
    const QByteArray previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    BrowserBookmarks bookmarks(nullptr, scheduler, desktop);
    loadNow(bookmarks, "org.mozilla.firefox");
    qputenv("TMPDIR", previous);
    EXPECT_TRUE(QDir(temporary.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    ASSERT_EQ(bookmarks.items().size(), 3);
    EXPECT_EQ(bookmarks.items()[0], (Bookmark{"PolB-NuSvwsS", "Beta plans", "https://beta.example/plans"}));
    EXPECT_EQ(bookmarks.items()[1], (Bookmark{"AlphaNotes01", "Alpha notes", "https://alpha.example/notes"}));
    EXPECT_EQ(bookmarks.items()[2].title, "Gamma log");
}

// The places database of a long history, tens of megabytes, as Firefox keeps it: its private
// copy goes through a block at a time, never the whole file in memory.
TEST_F(BrowserBookmarksStoreTest, ALongHistoryIsCopiedWithoutBeingHeldInMemory)
{
    const QString profile = firefoxProfile();
    ASSERT_FALSE(profile.isEmpty());
    {
        FirefoxPlaces places(profile + "/places.sqlite");
        ASSERT_TRUE(places.ok());
        ASSERT_TRUE(
            places.run("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 200100) "
                       "INSERT INTO moz_places(id, url, guid) "
                       "SELECT i, 'https://history.example/' || i || '/' || hex(randomblob(100)), NULL FROM n"));
    }
    const qint64 size = QFileInfo(profile + "/places.sqlite").size() + QFileInfo(profile + "/places.sqlite-wal").size();
    ASSERT_GT(size, 40 * 1024 * 1024);

    QTemporaryDir temporary;
    const QByteArray previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    const auto peakKilobytes = [] {
        struct rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        return qint64(usage.ru_maxrss);
    };
    const qint64 before = peakKilobytes();
    BrowserBookmarks bookmarks(nullptr, scheduler, desktop);
    loadNow(bookmarks, "org.mozilla.firefox");
    qputenv("TMPDIR", previous);
    EXPECT_TRUE(urlsOf(bookmarks.items()).contains("https://beta.example/plans"));
    EXPECT_LT(peakKilobytes() - before, 16 * 1024);
    EXPECT_TRUE(QDir(temporary.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

// Places databases made to never answer: the reading is cut off by its limits, the bar read
// before stays, and the private copy goes.
TEST_F(BrowserBookmarksStoreTest, ACraftedPlacesDatabaseCannotHoldTheReading)
{
    const QString profile = firefoxProfile();
    ASSERT_FALSE(profile.isEmpty());
    QTemporaryDir temporary;
    const QByteArray previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    const auto copiesLeft = [&] { return QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); };

    {
        FirefoxPlaces places(profile + "/places.sqlite");
        ASSERT_TRUE(places.ok());
    }
    BrowserBookmarks bookmarks(nullptr, scheduler, desktop);
    loadNow(bookmarks, "org.mozilla.firefox");
    const QList<Bookmark> good = bookmarks.items();
    ASSERT_FALSE(good.isEmpty());

    const char* const endless = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) ";
    const struct {
        const char* name;
        QByteArray schema;
    } cases[] = {
        {"the bookmarks an endless view",
         QByteArray("CREATE VIEW moz_bookmarks AS ") + endless +
             "SELECT i AS id, 2 AS type, NULL AS fk, 1 AS parent, i AS position, 'x' AS title, 'g' || i AS guid FROM "
             "n; CREATE TABLE moz_places(id INTEGER PRIMARY KEY, url TEXT);"},
        {"the places an endless view",
         QByteArray("CREATE TABLE moz_bookmarks(id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER, parent INTEGER, "
                    "position INTEGER, title TEXT, guid TEXT);"
                    "INSERT INTO moz_bookmarks VALUES(3, 2, NULL, 1, 0, 'toolbar', 'toolbar_____');"
                    "INSERT INTO moz_bookmarks VALUES(9, 1, 0, 3, 0, 'x', 'xxxxxxxxxxxx');"
                    "CREATE VIEW moz_places AS ") +
             endless + "SELECT i AS id, 'https://x.test/' AS url FROM n WHERE i < 0;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(profile + "/places.sqlite");
        QFile::remove(profile + "/places.sqlite-wal");
        sqlite3* crafted = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(profile + "/places.sqlite").constData(), &crafted), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(crafted, c.schema.constData(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(crafted);
        sqlite3_close(crafted);

        // Read again, as after adding a bookmark.
        bookmarks.addCurrent(0);
        scheduler.advance(BrowserBookmarks::kReloadDelay + 0.01);
        EXPECT_TRUE(bookmarks.isLoading());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !bookmarks.isLoading(); }, 30000));
        EXPECT_EQ(bookmarks.items(), good);
        EXPECT_EQ(copiesLeft(), QStringList());
    }

    // A copy an earlier run left behind is removed when the bookmarks are next set up; one that
    // may belong to a reading under way is not.
    for (const char* name : {"lumeva-places-Ab12Cd", "lumeva-places-Ef34Gh"}) {
        ASSERT_TRUE(QDir(temporary.path()).mkpath(QString(name) + "/sub"));
        QFile file(temporary.filePath(QString(name) + "/places.sqlite"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const struct timeval old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(temporary.filePath("lumeva-places-Ab12Cd")).constData(), old), 0);
    BrowserBookmarks again(nullptr, scheduler, desktop);
    loadNow(again, "org.mozilla.firefox");
    EXPECT_EQ(copiesLeft(), QStringList{"lumeva-places-Ef34Gh"});
    qputenv("TMPDIR", previous);
}
