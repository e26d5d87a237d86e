#include "tray/CloudShareService.h"

#include "foundation/Haptics.h"
#include "foundation/SettingsStore.h"
#include "foundation/VirtualScheduler.h"
#include "platform/SecretStore.h"
#include "platform/fakes/FakeSecretStore.h"
#include "support/FakeClipboard.h"
#include "support/FakeGoogleServer.h"
#include "tray/DriveSignIn.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QPointer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Texts read as text in failure messages.
static void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

using Phase = CloudShareService::Phase;

// The user's browser: it opens the consent page and, unless told to wait, comes back to the
// listener the way a browser does (asking for an icon first), then with a wrong state, then
// with the redirect Google would send.
class TestBrowser final : public QObject {
public:
    enum class Answer { approve, decline, wait };

    explicit TestBrowser(FakeGoogleServer& google)
        : google_(google)
    {
    }

    bool open(const QUrl& url)
    {
        opened.append(url);
        const QUrlQuery query(url);
        port = quint16(QUrl(query.queryItemValue("redirect_uri", QUrl::FullyDecoded)).port());
        state = query.queryItemValue("state", QUrl::FullyDecoded);
        if (answer == Answer::wait) return true;
        const QString ending =
            answer == Answer::approve
                ? "code=" + google_.issueCode(query.queryItemValue("code_challenge"),
                                              query.queryItemValue("redirect_uri", QUrl::FullyDecoded))
                : "error=" + declineWith;
        QList<QByteArray> lines{
            "GET /favicon.ico HTTP/1.1", "GET /?state=wrong&code=stolen HTTP/1.1",
            ("GET /?state=" + QUrl::toPercentEncoding(state) + "&" + ending.toUtf8() + " HTTP/1.1")};
        QMetaObject::invokeMethod(
            this, [this, lines] { visit(lines); }, Qt::QueuedConnection);
        return true;
    }

    // Sends one request line to the listener; its answer lands in `pages`.
    void visit(QList<QByteArray> lines)
    {
        if (lines.isEmpty()) return;
        auto* socket = new QTcpSocket(this);
        socket->setProxy(QNetworkProxy::NoProxy);
        const int index = pages.size();
        pages.append(QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, index, generation = generation_] {
            if (generation == generation_) pages[index] += socket->readAll();
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket, lines] {
            socket->deleteLater();
            visit(lines.mid(1));
        });
        connect(socket, &QTcpSocket::errorOccurred, this,
                [socket](QAbstractSocket::SocketError) { socket->deleteLater(); });
        socket->connectToHost(QHostAddress::LocalHost, port);
        socket->write(lines.first() + "\r\nHost: 127.0.0.1\r\n\r\n");
    }

    // Forgets the pages so far; answers still on their way to them are dropped.
    void clearPages()
    {
        ++generation_;
        pages.clear();
    }

    Answer answer = Answer::approve;
    QString declineWith = "access_denied";
    QList<QUrl> opened;
    QList<QByteArray> pages;
    quint16 port = 0;
    QString state;

private:
    FakeGoogleServer& google_;
    int generation_ = 0;
};

class CloudShareServiceTest : public ::testing::Test {
public:
    CloudShareServiceTest() { makeService(&secrets); }

    void makeService(SecretStore* store)
    {
        CloudShareService::Environment environment;
        environment.secrets = store;
        environment.clipboard = &clipboard;
        environment.state = &state;
        environment.openBrowser = [this](const QUrl& url) { return browser.open(url); };
        const QString base = google.base().toString();
        environment.authBaseURL = [base] { return base; };
        environment.tokenBaseURL = [base] { return base; };
        environment.apiBaseURL = [base] { return base; };
        environment.supportAddress = "help@example.com";
        environment.now = [] { return QDateTime(QDate(2026, 3, 3), QTime(14, 5)); };
        service = std::make_unique<CloudShareService>(scheduler, environment);
        service->network().setProxy(QNetworkProxy::NoProxy);
        service->clientID = "client-1.apps.example";
        service->clientSecret = [] { return QStringLiteral("client-secret"); };
        QObject::connect(service.get(), &CloudShareService::phaseChanged, [this] { phases.append(service->phase()); });
    }

    QUrl file(const QString& name, const QByteArray& content)
    {
        QFile out(dir.filePath(name));
        out.open(QIODevice::WriteOnly);
        out.write(content);
        return QUrl::fromLocalFile(out.fileName());
    }

    bool waitForPhase(Phase::Kind kind)
    {
        return QTest::qWaitFor([&] { return service->phase().kind == kind; }, 5000);
    }

    // Signs in with `connect` and waits until it is done.
    void signIn()
    {
        service->connect();
        ASSERT_TRUE(QTest::qWaitFor([&] { return service->isConnected(); }, 5000));
        ASSERT_TRUE(waitForPhase(Phase::Kind::idle));
        google.requests.clear();
    }

    QString storedToken() const { return secrets.secrets.value({drive::keyringService, drive::keyringAccount}); }

    VirtualScheduler scheduler;
    FakeGoogleServer google;
    FakeSecretStore secrets;
    FakeClipboard clipboard;
    QTemporaryDir dir;
    SettingsStore state{dir.filePath("state.ini")};
    TestBrowser browser{google};
    std::unique_ptr<CloudShareService> service;
    QList<Phase> phases;
};

TEST_F(CloudShareServiceTest, SignsInThroughTheBrowserAndKeepsOnlyTheRefreshTokenInTheKeyring)
{
    service->connect();
    EXPECT_EQ(service->phase(), Phase::connecting());
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->isConnected(); }, 5000));
    ASSERT_TRUE(waitForPhase(Phase::Kind::idle));

    ASSERT_EQ(browser.opened.size(), 1);
    const QUrlQuery consent(browser.opened.first());
    QStringList names;
    for (const auto& [name, value] : consent.queryItems()) names << name;
    EXPECT_EQ(names, (QStringList{"client_id", "redirect_uri", "response_type", "scope", "code_challenge",
                                  "code_challenge_method", "access_type", "prompt", "state"}));
    EXPECT_EQ(consent.queryItemValue("client_id"), "client-1.apps.example");
    EXPECT_EQ(browser.state.size(), 24);
    // The icon and the stranger got a plain 404 and left the wait going; the redirect, the page.
    ASSERT_EQ(browser.pages.size(), 3);
    EXPECT_TRUE(browser.pages[0].startsWith("HTTP/1.1 404"));
    EXPECT_TRUE(browser.pages[1].startsWith("HTTP/1.1 404"));
    EXPECT_TRUE(browser.pages[2].contains("Google Drive connected"));

    ASSERT_EQ(google.routes(), QStringList{"token"});
    const QByteArray form = google.requests.first().body;
    EXPECT_TRUE(form.contains("redirect_uri=http%3A%2F%2F127%2E0%2E0%2E1%3A" + QByteArray::number(browser.port)))
        << "the exchange names the listener's port";
    EXPECT_EQ(google.requests.first().headers.value("content-type"), "application/x-www-form-urlencoded");

    EXPECT_EQ(secrets.secrets.size(), 1);
    EXPECT_EQ(storedToken(), google.issuedRefreshTokens.last());
    EXPECT_FALSE(service->listenerPort()) << "the listener closes after the code";
    EXPECT_EQ(phases, (QList<Phase>{Phase::connecting(), Phase::idle()}));

    // A second sign-in replaces the token: still exactly one.
    signIn();
    EXPECT_EQ(secrets.secrets.size(), 1);
    EXPECT_EQ(storedToken(), google.issuedRefreshTokens.last());
}

TEST_F(CloudShareServiceTest, EachSignInFailureEndsInFailedWithItsMessage)
{
    struct Case {
        const char* name;
        std::function<void(CloudShareServiceTest&)> arrange;
        QString message;
        bool opensBrowser = true;
    };
    const QList<Case> cases{
        {"no client", [](auto& t) { t.service->clientID.clear(); },
         "This build has no Google Drive client: it gets one when built with LUMEVA_CLOUD_SHARE_CLIENT_ID and "
         "LUMEVA_CLOUD_SHARE_CLIENT_SECRET.",
         false},
        {"declined", [](auto& t) { t.browser.answer = TestBrowser::Answer::decline; },
         "Sign-in was declined (access_denied). Google blocked the sign-in. If you didn't cancel, this Google "
         "project is limited to test users — tell help@example.com."},
        {"token refused with Google's message",
         [](auto& t) {
             t.google.overrides["token"] = FakeGoogleServer::Override::answer(
                 401, R"({"error":{"code":401,"message":"The OAuth client was not found."}})");
         },
         "The OAuth client was not found."},
        {"token refused in OAuth's form",
         [](auto& t) {
             t.google.overrides["token"] = FakeGoogleServer::Override::answer(400, R"({"error":"invalid_client"})");
         },
         "Google returned HTTP 400."},
        {"no refresh token", [](auto& t) { t.google.overrides["token"].dropField = "refresh_token"; },
         "Google didn't return tokens — check the OAuth client ID and secret."},
        {"the keyring refuses", [](auto& t) { t.secrets.writeError = "The keyring is locked."; },
         "Couldn't keep the Google sign-in: The keyring is locked."},
    };
    for (const Case& c : cases) {
        google.overrides.clear();
        secrets.writeError.reset();
        browser.answer = TestBrowser::Answer::approve;
        browser.opened.clear();
        browser.clearPages();
        makeService(&secrets);
        c.arrange(*this);
        service->connect();
        ASSERT_TRUE(waitForPhase(Phase::Kind::failed)) << c.name;
        EXPECT_EQ(service->phase().text, c.message) << c.name;
        EXPECT_FALSE(service->isConnected()) << c.name;
        EXPECT_TRUE(secrets.secrets.isEmpty()) << c.name << ": nothing kept";
        EXPECT_EQ(browser.opened.size(), c.opensBrowser ? 1 : 0) << c.name;
        EXPECT_FALSE(service->listenerPort()) << c.name;
    }
    // The declined redirect got the page that says so.
    makeService(&secrets);
    browser.answer = TestBrowser::Answer::decline;
    browser.clearPages();
    service->connect();
    ASSERT_TRUE(waitForPhase(Phase::Kind::failed));
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser.pages.size() == 3 && !browser.pages[2].isEmpty(); }, 5000));
    EXPECT_TRUE(browser.pages[2].contains("Sign-in was not completed"));
}

TEST_F(CloudShareServiceTest, CancelAndASupersedingSignInEndTheWaitAndCloseItsListener)
{
    browser.answer = TestBrowser::Answer::wait;
    service->connect();
    ASSERT_TRUE(service->listenerPort());
    const quint16 first = *service->listenerPort();
    service->cancel();
    EXPECT_EQ(service->phase(), Phase::idle());
    EXPECT_FALSE(service->listenerPort());
    QTcpSocket probe;
    probe.setProxy(QNetworkProxy::NoProxy);
    probe.connectToHost(QHostAddress::LocalHost, first);
    EXPECT_FALSE(probe.waitForConnected(1000)) << "the listener is gone";

    service->connect();
    const quint16 second = *service->listenerPort();
    service->connect();  // supersedes
    EXPECT_NE(*service->listenerPort(), second);
    EXPECT_EQ(phases.count(Phase::connecting()), 3);
    EXPECT_EQ(phases.last(), Phase::connecting()) << "the superseded wait changes no phase";
    // The superseded listener is closed too.
    QTcpSocket old;
    old.setProxy(QNetworkProxy::NoProxy);
    old.connectToHost(QHostAddress::LocalHost, second);
    EXPECT_FALSE(old.waitForConnected(1000));
}

TEST_F(CloudShareServiceTest, AnIdleConnectionIsClosedAfterTenSeconds)
{
    browser.answer = TestBrowser::Answer::wait;
    service->connect();
    QTcpSocket idle;
    idle.setProxy(QNetworkProxy::NoProxy);
    idle.connectToHost(QHostAddress::LocalHost, *service->listenerPort());
    ASSERT_TRUE(idle.waitForConnected(2000));
    idle.write("GET /?state=");  // never finishes its line
    QTest::qWait(50);
    scheduler.advance(9.9);
    QTest::qWait(50);
    EXPECT_EQ(idle.state(), QAbstractSocket::ConnectedState);
    scheduler.advance(0.2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return idle.state() == QAbstractSocket::UnconnectedState; }, 2000));
    EXPECT_TRUE(service->listenerPort()) << "the sign-in still waits";
}

TEST_F(CloudShareServiceTest, AnAccessTokenIsUsedUntilItsExpiryAndThenRefreshedLazily)
{
    signIn();
    const QUrl report = file("report.pdf", "pdf bytes");
    scheduler.advance(3538);  // 3599 − 60 s: one second left
    service->share({report});
    ASSERT_TRUE(waitForPhase(Phase::Kind::completed));
    EXPECT_FALSE(google.routes().contains("refresh"));

    scheduler.advance(1.5);
    google.requests.clear();
    service->share({report});
    ASSERT_TRUE(waitForPhase(Phase::Kind::completed));
    ASSERT_FALSE(google.routes().isEmpty());
    EXPECT_EQ(google.routes().first(), "refresh");
    EXPECT_EQ(google.routes().count("refresh"), 1);

    // Without "expires_in" a token lasts 3540 s.
    google.expiresIn.reset();
    scheduler.advance(4000);
    google.requests.clear();
    service->share({report});
    ASSERT_TRUE(waitForPhase(Phase::Kind::completed));
    scheduler.advance(3539);
    google.requests.clear();
    service->share({report});
    ASSERT_TRUE(waitForPhase(Phase::Kind::completed));
    EXPECT_FALSE(google.routes().contains("refresh"));
    scheduler.advance(1);
    google.requests.clear();
    service->share({report});
    ASSERT_TRUE(waitForPhase(Phase::Kind::completed));
    EXPECT_TRUE(google.routes().contains("refresh"));
}

TEST_F(CloudShareServiceTest, ARefreshWithoutAnAccessTokenForgetsTheAccount)
{
    signIn();
    scheduler.advance(4000);
    google.overrides["refresh"].dropField = "access_token";
    service->share({file("a.txt", "a")});
    ASSERT_TRUE(waitForPhase(Phase::Kind::failed));
    EXPECT_EQ(service->phase().text, "Google Drive isn't connected — connect it in Settings → Sharing.");
    EXPECT_FALSE(service->isConnected());
    EXPECT_TRUE(QTest::qWaitFor([&] { return secrets.secrets.isEmpty(); }, 2000));

    // A refresh refused in OAuth's form keeps the account.
    signIn();
    scheduler.advance(4000);
    google.overrides["refresh"] = FakeGoogleServer::Override::answer(400, R"({"error":"invalid_grant"})");
    service->share({file("a.txt", "a")});
    ASSERT_TRUE(waitForPhase(Phase::Kind::failed));
    EXPECT_EQ(service->phase().text, "Google returned HTTP 400.");
    EXPECT_TRUE(service->isConnected());
    EXPECT_EQ(secrets.secrets.size(), 1);
}

TEST_F(CloudShareServiceTest, OneFileGoesIntoTheProductFolderAndItsLinkOntoTheClipboard)
{
    const QUrl report = file("report.pdf", QByteArray(5000, 'r'));
    service->share({report});
    ASSERT_TRUE(waitForPhase(Phase::Kind::completed));

    EXPECT_EQ(google.routes(), (QStringList{"token", "search", "create", "start", "put", "permission", "link"}));
    EXPECT_EQ(phases.first(), Phase::connecting()) << "not connected: the share signs in first";
    EXPECT_EQ(phases.at(1), Phase::uploading("report.pdf", 0));
    const auto& search = google.requests.at(1);
    EXPECT_EQ(search.query.value("q"),
              "(name = 'Lumeva') and mimeType = 'application/vnd.google-apps.folder' and trashed = false");
    EXPECT_EQ(search.query.value("fields"), "files(id)");
    const auto& start = google.requests.at(3);
    EXPECT_EQ(start.query.value("uploadType"), "resumable");
    EXPECT_EQ(start.headers.value("content-type"), "application/json; charset=UTF-8");

    const QString folder = state.value("cloudShareFolderID").toString();
    ASSERT_TRUE(google.drive.contains(folder));
    EXPECT_EQ(google.drive[folder].name, "Lumeva");
    EXPECT_TRUE(google.drive[folder].parents.isEmpty());
    const QList<FakeGoogleServer::Item> uploaded = google.children(folder);
    ASSERT_EQ(uploaded.size(), 1);
    EXPECT_EQ(uploaded.first().name, "report.pdf");
    EXPECT_EQ(uploaded.first().content, QByteArray(5000, 'r'));
    EXPECT_EQ(uploaded.first().permissions, QStringList{"anyone/reader"});

    const QString link = QStringLiteral("https://drive.example.com/d/%1/view?usp=drivesdk").arg(uploaded.first().id);
    EXPECT_EQ(service->phase(), Phase::completed(link));
    EXPECT_EQ(clipboard.formats(), QStringList{"text/plain"}) << "the link is the only content";
    EXPECT_EQ(clipboard.data("text/plain"), link.toUtf8());
    EXPECT_GT(phases.count(Phase::uploading("report.pdf", 1)), 0) << "progress reached the end";
    EXPECT_EQ(service->lastURLs(), QList<QUrl>{report});
}

TEST_F(CloudShareServiceTest, SeveralFilesGoIntoADropFolderOneAfterTheOther)
{
    signIn();
    const QList<QUrl> files{file("a.txt", "aaa"), file("b.txt", "bb"), file("a copy.txt", "a")};
    service->share(files);
    ASSERT_TRUE(waitForPhase(Phase::Kind::completed));
    EXPECT_EQ(google.routes(), (QStringList{"search", "create", "create", "start", "put", "start", "put", "start",
                                            "put", "permission", "link"}));
    EXPECT_TRUE(phases.contains(Phase::uploading("3 files", 0)));

    const QString product = state.value("cloudShareFolderID").toString();
    const QList<FakeGoogleServer::Item> drops = google.children(product);
    ASSERT_EQ(drops.size(), 1);
    EXPECT_TRUE(drops.first().folder);
    EXPECT_TRUE(drops.first().name.startsWith("Drop ")) << drops.first().name.toStdString();
    EXPECT_TRUE(drops.first().name.contains("2.05")) << drops.first().name.toStdString();
    QStringList names;
    for (const FakeGoogleServer::Request& request : google.requests) {
        if (request.route == "start")
            names.append(QJsonDocument::fromJson(request.body).object().value("name").toString());
    }
    EXPECT_EQ(names, (QStringList{"a.txt", "b.txt", "a copy.txt"}));
    EXPECT_EQ(google.children(drops.first().id).size(), 3);
    EXPECT_EQ(google.drive[drops.first().id].permissions, QStringList{"anyone/reader"});
    EXPECT_TRUE(service->phase().text.contains(drops.first().id)) << "the link is the drop folder's";
}

TEST_F(CloudShareServiceTest, AStoredFolderIsReusedWhileItExistsElseSearchedForOrMadeAnew)
{
    signIn();
    struct Case {
        const char* name;
        std::function<QString(FakeGoogleServer&)> arrange;  // the stored id
        QStringList routes;
        bool keepsStored;
    };
    const QList<Case> cases{
        {"stored and there",
         [](auto& g) { return g.addFolder("Lumeva"); },
         {"check", "start", "put", "permission", "link"},
         true},
        {"stored but trashed, another found",
         [](auto& g) {
             g.addFolder("Lumeva");
             return g.addFolder("Lumeva", true);
         },
         {"check", "search", "start", "put", "permission", "link"},
         false},
        {"unknown, nothing found",
         [](auto&) { return QStringLiteral("gone-folder"); },
         {"check", "search", "create", "start", "put", "permission", "link"},
         false},
        {"check refused",
         [](auto& g) {
             g.overrides["check"] = FakeGoogleServer::Override::answer(500, "{}");
             return g.addFolder("Lumeva");
         },
         {"check", "search", "start", "put", "permission", "link"},
         true},
    };
    for (const Case& c : cases) {
        google.drive.clear();
        google.overrides.clear();
        const QString stored = c.arrange(google);
        state.setValue("cloudShareFolderID", stored);
        google.requests.clear();
        service->share({file("one.txt", "1")});
        ASSERT_TRUE(waitForPhase(Phase::Kind::completed)) << c.name << " " << service->phase().text.toStdString();
        EXPECT_EQ(google.routes(), c.routes) << c.name;
        const QString now = state.value("cloudShareFolderID").toString();
        EXPECT_EQ(now == stored, c.keepsStored) << c.name;
        ASSERT_TRUE(google.drive.contains(now)) << c.name;
        EXPECT_FALSE(google.drive[now].trashed) << c.name;
        EXPECT_EQ(google.children(now).size(), 1) << c.name;
    }
}

TEST_F(CloudShareServiceTest, EachUploadFailureEndsInFailedWithItsMessage)
{
    signIn();
    const struct {
        const char* name;
        const char* route;
        FakeGoogleServer::Override change;
        QString message;
    } cases[] = {
        {"search refused", "search",
         FakeGoogleServer::Override::answer(403, R"({"error":{"code":403,"message":"Insufficient Permission"}})"),
         "Insufficient Permission"},
        {"search in another form", "search", FakeGoogleServer::Override::answer(500, "<html>oops</html>"),
         "Google returned HTTP 500."},
        {"folder without id", "create", FakeGoogleServer::Override::without("id"), "Couldn't create the Drive folder."},
        {"start refused", "start",
         FakeGoogleServer::Override::answer(
             403, R"({"error":{"message":"The user's Drive storage quota has been exceeded."}})"),
         "The user's Drive storage quota has been exceeded."},
        {"start without Location", "start", FakeGoogleServer::Override::withLocation(QByteArray()),
         "Drive refused the upload session."},
        {"Location elsewhere", "start", FakeGoogleServer::Override::withLocation("http://192.0.2.7/upload-session/x"),
         "Drive refused the upload session."},
        {"Location not a URL", "start", FakeGoogleServer::Override::withLocation("::::"),
         "Drive refused the upload session."},
        {"send refused", "put", FakeGoogleServer::Override::answer(503, R"({"error":{"message":"Backend Error"}})"),
         "Upload failed (HTTP 503)."},
        {"send without id", "put", FakeGoogleServer::Override::without("id"), "Drive didn't confirm the upload."},
        {"permission refused", "permission",
         FakeGoogleServer::Override::answer(404, R"({"error":{"message":"File not found: x."}})"),
         "File not found: x."},
        {"no link", "link", FakeGoogleServer::Override::without("webViewLink"), "Drive didn't return a share link."},
    };
    for (const auto& c : cases) {
        google.overrides.clear();
        google.overrides[c.route] = c.change;
        service->share({file("one.txt", "1")});
        ASSERT_TRUE(waitForPhase(Phase::Kind::failed)) << c.name;
        EXPECT_EQ(service->phase().text, c.message) << c.name;
        EXPECT_EQ(service->lastURLs().size(), 1) << c.name << ": kept for Try Again";
    }
    google.overrides.clear();
    service->share({QUrl::fromLocalFile(dir.filePath("missing.txt"))});
    ASSERT_TRUE(waitForPhase(Phase::Kind::failed));
    EXPECT_FALSE(service->phase().text.isEmpty());
}

TEST_F(CloudShareServiceTest, ProgressTextCountsTheBytesOfTheRunningShare)
{
    signIn();
    QFile big(dir.filePath("big.bin"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(48'000'000));
    big.close();
    google.overrides["search"].stall = true;
    service->share({QUrl::fromLocalFile(big.fileName())});
    ASSERT_TRUE(google.waitForRequests(1));
    EXPECT_EQ(service->progressText(), "0 bytes of 48.0 MB · to your Drive");
    service->setPhase(Phase::uploading("big.bin", 0.25));
    EXPECT_EQ(service->progressText(), "12.0 MB of 48.0 MB · to your Drive");
    service->cancel();
    EXPECT_EQ(service->progressText(), std::nullopt);

    service->share({file("empty.txt", "")});
    ASSERT_TRUE(google.waitForRequests(2));
    EXPECT_EQ(service->phase(), Phase::uploading("empty.txt", 0));
    EXPECT_EQ(service->progressText(), std::nullopt) << "nothing to count";
}

TEST_F(CloudShareServiceTest, ACancelledOrSupersededRunNeverTouchesThePhaseAgain)
{
    signIn();
    google.overrides["put"].stall = true;
    service->share({file("first.txt", QByteArray(100'000, 'x'))});
    ASSERT_TRUE(QTest::qWaitFor([&] { return google.routes().contains("put"); }, 5000));
    service->cancel();
    EXPECT_EQ(service->phase(), Phase::idle());
    QTest::qWait(100);
    EXPECT_EQ(service->phase(), Phase::idle()) << "the stalled transfer ends quietly";

    google.requests.clear();
    service->share({file("first.txt", "x")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return google.routes().contains("put"); }, 5000));
    google.overrides.clear();
    const int before = phases.size();
    service->share({file("second.txt", "y")});
    ASSERT_TRUE(waitForPhase(Phase::Kind::completed));
    for (qsizetype i = before; i < phases.size(); ++i) {
        EXPECT_NE(phases[i].text, "first.txt") << "the superseded run set a phase";
    }
    EXPECT_EQ(service->lastURLs().first().fileName(), "second.txt");
    EXPECT_EQ(clipboard.data("text/plain"), service->phase().text.toUtf8());

    service->reset();
    EXPECT_EQ(service->phase(), Phase::idle());
    service->share({});
    EXPECT_EQ(service->lastURLs().first().fileName(), "second.txt") << "an empty share changes nothing";
}

}  // namespace
