#include "tray/CloudShareService.h"

#include "foundation/SettingsStore.h"
#include "foundation/VirtualScheduler.h"
#include "platform/SecretStore.h"
#include "platform/linux/LibSecretStore.h"
#include "support/FakeClipboard.h"
#include "support/FakeGoogleServer.h"
#include "support/PrivateSessionBus.h"
#include "tray/DriveSignIn.h"

#include <QDirIterator>
#include <QFile>
#include <QNetworkProxy>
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

// The files under `folder` whose bytes contain `needle`.
QStringList filesContaining(const QString& folder, const QByteArray& needle)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle)) found.append(file.fileName());
    }
    return found;
}

// A whole sign-in and share with the desktop's real Secret Service: a keyring daemon on a bus
// of the test's own, with the test's own home and temporary folder, so what the sign-in leaves
// on disk can be searched afterwards.
class CloudShareKeyringTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        savedHome = qgetenv("HOME");
        savedTemp = qgetenv("TMPDIR");
        root = std::make_unique<QTemporaryDir>();
        const QDir folder(root->path());
        for (const char* name : {"home", "tmp"}) folder.mkpath(name);
        qputenv("HOME", folder.filePath("home").toUtf8());
        qputenv("TMPDIR", folder.filePath("tmp").toUtf8());
        bus = std::make_unique<PrivateSessionBus>();
        skipReason = bus->isRunning() ? bus->startSecretService().value_or(QString()) : bus->error();
    }

    static void TearDownTestSuite()
    {
        LibSecretStore::disconnect();
        bus.reset();
        root.reset();
        qputenv("HOME", savedHome);
        if (savedTemp.isNull()) {
            qunsetenv("TMPDIR");
        } else {
            qputenv("TMPDIR", savedTemp);
        }
    }

    void SetUp() override
    {
        if (!skipReason.isEmpty()) GTEST_SKIP() << "no Secret Service to test with: " << skipReason.toStdString();
    }

    static inline QByteArray savedHome;
    static inline QByteArray savedTemp;
    static inline std::unique_ptr<QTemporaryDir> root;
    static inline std::unique_ptr<PrivateSessionBus> bus;
    static inline QString skipReason;
};

TEST_F(CloudShareKeyringTest, TheSignInLandsInTheKeyringAndNowhereOnDisk)
{
    VirtualScheduler scheduler;
    FakeGoogleServer google;
    FakeClipboard clipboard;
    LibSecretStore keyring;
    QTemporaryDir work;  // under the test's own temporary folder
    SettingsStore state(work.filePath("state.ini"));

    CloudShareService::Environment environment;
    environment.secrets = &keyring;
    environment.clipboard = &clipboard;
    environment.state = &state;
    const QString base = google.base().toString();
    environment.authBaseURL = environment.tokenBaseURL = environment.apiBaseURL = [base] { return base; };
    QList<QByteArray> pages;
    environment.openBrowser = [&](const QUrl& url) {
        const QUrlQuery query(url);
        const QString redirect = query.queryItemValue("redirect_uri", QUrl::FullyDecoded);
        const QString code = google.issueCode(query.queryItemValue("code_challenge"), redirect);
        const QByteArray line = "GET /?state=" + QUrl::toPercentEncoding(query.queryItemValue("state")) +
                                "&code=" + code.toUtf8() + " HTTP/1.1\r\n\r\n";
        auto* socket = new QTcpSocket(&google);
        socket->setProxy(QNetworkProxy::NoProxy);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [&pages, socket] { pages.append(socket->readAll()); });
        socket->connectToHost(QHostAddress::LocalHost, quint16(QUrl(redirect).port()));
        socket->write(line);
        return true;
    };
    auto service = std::make_unique<CloudShareService>(scheduler, environment);
    service->network().setProxy(QNetworkProxy::NoProxy);
    service->clientID = "client.apps.example";
    service->clientSecret = [] { return QStringLiteral("secret"); };

    QFile report(work.filePath("report.pdf"));
    ASSERT_TRUE(report.open(QIODevice::WriteOnly));
    report.write("report");
    report.close();
    service->share({QUrl::fromLocalFile(report.fileName())});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return service->phase().kind == Phase::Kind::completed || service->phase().kind == Phase::Kind::failed; },
        10000));
    ASSERT_EQ(service->phase().kind, Phase::Kind::completed) << service->phase().text.toStdString();
    EXPECT_TRUE(service->isConnected());

    const SecretLookup stored = keyring.read(drive::keyringService, drive::keyringAccount);
    ASSERT_EQ(stored.status, SecretLookup::Status::found);
    EXPECT_TRUE(stored.value == google.issuedRefreshTokens.last()) << "the keyring holds the refresh token";

    // A service made afresh finds the sign-in in the keyring.
    service = std::make_unique<CloudShareService>(scheduler, environment);
    service->refreshConnection();
    EXPECT_TRUE(QTest::qWaitFor([&] { return service->isConnected(); }, 5000));
    service.reset();

    state.sync();
    EXPECT_EQ(filesContaining(root->path(), FakeGoogleServer::refreshPrefix), QStringList())
        << "no file under the test's home or temporary folder holds the token";

    ASSERT_EQ(keyring.remove(drive::keyringService, drive::keyringAccount), std::nullopt);
}

}  // namespace
