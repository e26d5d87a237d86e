// Installing an offered release: downloaded from a server on 127.0.0.1, signed with a key the
// test makes, unpacked beside a fake installed release, swapped in and relaunched.
#include "UpdateTestKit.h"

#include "foundation/VirtualScheduler.h"
#include "support/AsUnprivilegedUser.h"
#include "updates/UpdateService.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <unistd.h>

namespace {

using updatetest::RecordingServer;
using updatetest::SigningKey;
using updatetest::TarEntry;
using K = TarEntry::Kind;
namespace artefact = UpdateArtefact;

struct Relaunch {
    QString program;
    QStringList arguments;
};

class UpdateInstall : public ::testing::Test {
protected:
    void SetUp() override
    {
        apps = root.filePath("apps");
        install = apps + "/lumeva";
        updatetest::writeTree(install, updatetest::releaseEntries("lumeva-1.0", "1.0"), "lumeva-1.0");
    }

    UpdateService::Setup setup()
    {
        UpdateService::Setup s;
        s.webServiceBase = [this] { return server.base().toString(); };
        s.publicKeyHex = key.publicKeyHex();
        s.installation = UpdateInstallation::Installation{install, install + "/bin/lumeva", "1.0"};
        s.relaunch = [this](const QString& program, const QStringList& arguments) {
            relaunches.append({program, arguments});
            return relaunchStarts;
        };
        s.idleSeconds = [this] { return idle; };
        s.appIsBusy = [this] { return busy; };
        return s;
    }

    std::unique_ptr<UpdateService> makeService(UpdateService::Setup s)
    {
        return std::make_unique<UpdateService>(scheduler, settings, std::move(s));
    }

    // Serves `tarball` as release `version` with `signature` (none: no ".sig").
    UpdateService::Info serve(const QByteArray& tarball, std::optional<QByteArray> signature,
                              const QString& version = "2.1")
    {
        server.routes["/lumeva-2.1.tar.gz"] = {200, tarball};
        if (signature) server.routes["/lumeva-2.1.tar.gz.sig"] = {200, *signature};
        return {version, {}, server.url("/lumeva-2.1.tar.gz"), server.url("/changelog")};
    }

    QByteArray signedRelease(const QString& version = "2.1")
    {
        return updatetest::tarGz(updatetest::releaseEntries("lumeva-" + version, version));
    }

    // Runs the install until it ends (a relaunch, or `phase` back at idle).
    void installAndWait(UpdateService& service)
    {
        service.installAndRelaunch();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                scheduler.runPending();
                return service.phase() == UpdateService::Phase::idle || !relaunches.isEmpty();
            },
            10000));
    }

    QStringList stagingFolders() const
    {
        return QDir(apps).entryList({".lumeva-update-*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir root;
    QString apps;
    QString install;
    SigningKey key;
    RecordingServer server;
    VirtualScheduler scheduler;
    SettingsStore settings{root.filePath("state.ini")};
    QList<Relaunch> relaunches;
    bool relaunchStarts = true;
    double idle = 0;
    bool busy = false;
};

TEST_F(UpdateInstall, RefusedArtefactsLeaveTheInstallationAsItWas)
{
    const QByteArray good = signedRelease();
    QByteArray flipped = good;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x01);
    const QByteArray truncated = good.left(good.size() / 2);
    SigningKey otherKey;
    const auto withExtra = [](TarEntry extra) {
        QList<TarEntry> entries = updatetest::releaseEntries("lumeva-2.1", "2.1");
        entries.append(extra);
        return updatetest::tarGz(entries);
    };
    QList<TarEntry> notExecutable = updatetest::releaseEntries("lumeva-2.1", "2.1");
    notExecutable[3].mode = 0644;
    // Unpacked, 300 KiB of one letter; downloaded, 300 KiB that does not compress.
    const QByteArray big =
        withExtra({"lumeva-2.1/share/lumeva/big.bin", K::file, QByteArray(300 * 1024, 'x'), {}, 0644});
    QByteArray noise(300 * 1024, '\0');
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    const QByteArray large = withExtra({"lumeva-2.1/share/lumeva/noise.bin", K::file, noise, {}, 0644});

    struct Case {
        const char* name;
        QByteArray tarball;
        std::optional<QByteArray> signature;  // none: the tarball signed with the right key
        QString offered = "2.1";
        QString expected;
        std::function<void(UpdateService::Setup&)> adjust = nullptr;
        std::function<void()> prepare = nullptr;
    };
    const QList<Case> cases = {
        {"a flipped byte", flipped, key.sign(good), "2.1", artefact::badSignatureMessage()},
        {"truncated after signing", truncated, key.sign(good), "2.1", artefact::badSignatureMessage()},
        {"truncated, then signed", truncated, key.sign(truncated), "2.1", artefact::unreadableMessage()},
        {"the wrong key", good, otherKey.sign(good), "2.1", artefact::badSignatureMessage()},
        {"no signature", good, QByteArray(), "2.1", artefact::downloadFailedMessage()},
        {"a signature of the wrong size", good, key.sign(good).left(63), "2.1", artefact::unreadableMessage()},
        {"VERSION other than offered", signedRelease("2.2"), key.sign(signedRelease("2.2")), "2.1",
         artefact::wrongVersionMessage()},
        {"an older version", signedRelease("0.9"), key.sign(signedRelease("0.9")), "0.9", artefact::notNewerMessage()},
        {"a ../ entry", withExtra({"lumeva-2.1/../escaped", K::file, "x", {}, 0644}), std::nullopt, "2.1",
         artefact::unreadableMessage()},
        {"an absolute entry", withExtra({"/tmp/lumeva-escaped", K::file, "x", {}, 0644}), std::nullopt, "2.1",
         artefact::unreadableMessage()},
        {"an absolute symlink", withExtra({"lumeva-2.1/share/lumeva/etc", K::symlink, {}, "/etc", 0777}), std::nullopt,
         "2.1", artefact::unreadableMessage()},
        {"a symlink out through ..",
         withExtra({"lumeva-2.1/share/lumeva/up", K::symlink, {}, "../../../outside", 0777}), std::nullopt, "2.1",
         artefact::unreadableMessage()},
        {"a hard link", withExtra({"lumeva-2.1/share/lumeva/hard", K::hardLink, {}, "lumeva-2.1/VERSION", 0644}),
         std::nullopt, "2.1", artefact::unreadableMessage()},
        {"a set-uid program", withExtra({"lumeva-2.1/bin/helper", K::file, "x", {}, 04755}), std::nullopt, "2.1",
         artefact::unreadableMessage()},
        {"a FIFO", withExtra({"lumeva-2.1/share/lumeva/pipe", K::fifo, {}, {}, 0644}), std::nullopt, "2.1",
         artefact::unreadableMessage()},
        {"bin/lumeva not executable", updatetest::tarGz(notExecutable), std::nullopt, "2.1",
         artefact::unreadableMessage()},
        {"unpacked over the cap", big, key.sign(big), "2.1", artefact::unreadableMessage(),
         [](UpdateService::Setup& s) { s.unpackLimits.totalBytes = 200 * 1024; }},
        {"downloaded over the cap", large, key.sign(large), "2.1", artefact::downloadFailedMessage(),
         [](UpdateService::Setup& s) { s.artefactCap = 100 * 1024; }},
        {"no public key in the build", good, key.sign(good), "2.1", artefact::noKeyMessage(),
         [](UpdateService::Setup& s) { s.publicKeyHex.clear(); }},
        {"not a release folder", good, key.sign(good), "2.1", UpdateInstallation::notAReleaseMessage(), nullptr,
         [this] { QFile::remove(install + "/VERSION"); }},
        {"a build tree (the program elsewhere)", good, key.sign(good), "2.1", UpdateInstallation::notAReleaseMessage(),
         [this](UpdateService::Setup& s) { s.installation->program = root.filePath("state.ini"); }},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        relaunches.clear();
        server.routes.clear();
        if (c.prepare) c.prepare();
        // Unsafe entries are signed too: the signature holds and the unpacking refuses them. An
        // empty signature is one the server does not have.
        const QByteArray signature = c.signature.value_or(key.sign(c.tarball));
        const UpdateService::Info info =
            serve(c.tarball, signature.isEmpty() ? std::nullopt : std::optional(signature), c.offered);
        UpdateService::Setup s = setup();
        if (c.adjust) c.adjust(s);
        const QByteArray before = updatetest::treeHash(install);
        const QStringList appsBefore = updatetest::listing(apps);

        auto service = makeService(std::move(s));
        service->setAvailable(info);
        installAndWait(*service);

        EXPECT_EQ(service->lastError(), std::optional(c.expected));
        EXPECT_EQ(service->phase(), UpdateService::Phase::idle);
        EXPECT_TRUE(relaunches.isEmpty());
        EXPECT_EQ(updatetest::treeHash(install), before);
        EXPECT_EQ(updatetest::listing(apps), appsBefore) << "no staging folder left, nothing else made";
        EXPECT_FALSE(QFile::exists("/tmp/lumeva-escaped"));
        EXPECT_FALSE(QFile::exists(apps + "/escaped"));
        if (c.prepare) updatetest::writeTree(install, updatetest::releaseEntries("lumeva-1.0", "1.0"), "lumeva-1.0");
    }
}

TEST_F(UpdateInstall, AnUnwritableFolderCantUpdateItself)
{
    // Root writes to any folder: run as root, the test runs as "nobody".
    if (geteuid() == 0) {
        const UnprivilegedRun run = runThisTestAsNobody();
        if (!run.cannotRun.isEmpty()) GTEST_SKIP() << run.cannotRun.toStdString();
        EXPECT_TRUE(run.passed) << run.output.toStdString();
        return;
    }
    QFile::setPermissions(apps, QFile::ReadOwner | QFile::ExeOwner);
    const QByteArray good = signedRelease();
    auto service = makeService(setup());
    service->setAvailable(serve(good, key.sign(good)));
    service->installAndRelaunch();
    EXPECT_EQ(service->lastError(), std::optional(UpdateInstallation::notWritableMessage()));
    EXPECT_EQ(service->phase(), UpdateService::Phase::idle);
    QFile::setPermissions(apps, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(UpdateInstall, AGoodReleaseIsSwappedInAndStarted)
{
    const QByteArray good = signedRelease();
    const QByteArray previous = updatetest::treeHash(install);
    auto service = makeService(setup());
    service->setAvailable(serve(good, key.sign(good)));
    installAndWait(*service);

    ASSERT_EQ(relaunches.size(), 1) << service->lastError().value_or("").toStdString();
    EXPECT_EQ(relaunches[0].program, install + "/bin/lumeva");
    EXPECT_EQ(relaunches[0].arguments, QStringList{"--silent-relaunch"});
    EXPECT_EQ(service->phase(), UpdateService::Phase::installing) << "the process is about to end";
    QFile version(install + "/VERSION");
    ASSERT_TRUE(version.open(QIODevice::ReadOnly));
    EXPECT_EQ(version.readAll(), "2.1\n");
    EXPECT_TRUE(QFileInfo(install + "/bin/lumeva").isExecutable());

    // The previous release is kept in the staging folder until the next start clears it.
    const QStringList staging = stagingFolders();
    ASSERT_EQ(staging.size(), 1);
    EXPECT_EQ(updatetest::treeHash(apps + "/" + staging[0] + "/release/lumeva-2.1"), previous);
    EXPECT_FALSE(QFile::exists(apps + "/" + staging[0] + "/artefact.tar.gz"));

    const QStringList requests = [&] {
        QStringList targets;
        for (const auto& r : server.requests()) targets.append(QString::fromLatin1(r.method + " " + r.target));
        return targets;
    }();
    EXPECT_EQ(requests, (QStringList{"GET /lumeva-2.1.tar.gz", "GET /lumeva-2.1.tar.gz.sig"}));

    // The new build, started, clears what the update left.
    UpdateService::Setup next = setup();
    next.installation->version = "2.1";
    next.webServiceBase = nullptr;
    {
        auto started = makeService(std::move(next));
        started->start();
    }
    EXPECT_TRUE(stagingFolders().isEmpty());
}

TEST_F(UpdateInstall, WithoutAnExchangeTwoRenamesSwapAndAFailedOneRollsBack)
{
    const QByteArray good = signedRelease();
    const auto refuseExchange = [](const QByteArray&, const QByteArray&) { return EINVAL; };
    const auto realMove = UpdateInstallation::Renames::system().move;
    {
        UpdateService::Setup s = setup();
        s.renames = {refuseExchange, realMove};
        auto service = makeService(std::move(s));
        service->setAvailable(serve(good, key.sign(good)));
        installAndWait(*service);
        ASSERT_EQ(relaunches.size(), 1) << service->lastError().value_or("").toStdString();
        QFile version(install + "/VERSION");
        ASSERT_TRUE(version.open(QIODevice::ReadOnly));
        EXPECT_EQ(version.readAll(), "2.1\n");
        ASSERT_EQ(stagingFolders().size(), 1);
        EXPECT_TRUE(QFile::exists(apps + "/" + stagingFolders()[0] + "/previous/VERSION"));
    }

    // Back to 1.0, and this time the second rename fails.
    for (const QString& folder : stagingFolders()) QDir(apps + "/" + folder).removeRecursively();
    QDir(install).removeRecursively();
    updatetest::writeTree(install, updatetest::releaseEntries("lumeva-1.0", "1.0"), "lumeva-1.0");
    const QByteArray before = updatetest::treeHash(install);
    relaunches.clear();
    UpdateService::Setup s = setup();
    s.renames = {refuseExchange, [realMove](const QByteArray& from, const QByteArray& to) {
                     return from.endsWith("/lumeva-2.1") ? EXDEV : realMove(from, to);
                 }};
    auto service = makeService(std::move(s));
    service->setAvailable(serve(good, key.sign(good)));
    installAndWait(*service);
    EXPECT_TRUE(relaunches.isEmpty());
    EXPECT_EQ(service->lastError(), std::optional(QString::fromLocal8Bit(strerror(EXDEV))));
    EXPECT_EQ(service->phase(), UpdateService::Phase::idle);
    EXPECT_EQ(updatetest::treeHash(install), before);
    EXPECT_TRUE(stagingFolders().isEmpty());
}

TEST_F(UpdateInstall, ARelaunchThatDoesNotStartLeavesTheAppRunning)
{
    relaunchStarts = false;
    const QByteArray good = signedRelease();
    auto service = makeService(setup());
    service->setAvailable(serve(good, key.sign(good)));
    installAndWait(*service);
    EXPECT_EQ(relaunches.size(), 1);
    EXPECT_EQ(service->lastError(), std::optional(UpdateInstallation::relaunchFailedMessage()));
    EXPECT_EQ(service->phase(), UpdateService::Phase::idle);
}

TEST_F(UpdateInstall, NothingStartsWithoutAnOfferOrWhileBusy)
{
    auto service = makeService(setup());
    service->installAndRelaunch();
    EXPECT_EQ(service->phase(), UpdateService::Phase::idle);
    service->setAvailable(UpdateService::Info{"2.1", {}, server.url("/a.tar.gz"), {}});
    service->setPhase(UpdateService::Phase::downloading);
    service->installAndRelaunch();
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(stagingFolders().isEmpty());
}

// ---- Forced updates ----------------------------------------------------------------------

class ForcedUpdate : public UpdateInstall {
protected:
    void SetUp() override
    {
        UpdateInstall::SetUp();
        service = makeService(setup());
    }

    QJsonObject pushed(const QString& version, bool force = true)
    {
        const QByteArray tarball = signedRelease(version);
        const QString path = "/lumeva-" + version + ".tar.gz";
        server.routes[path.toUtf8()] = {200, tarball};
        server.routes[(path + ".sig").toUtf8()] = {200, key.sign(tarball)};
        return {{"version", version}, {"download", server.url(path).toString()}, {"force", force}};
    }

    void stageForced(const QString& version)
    {
        service->handleFeed(pushed(version), true);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                scheduler.runPending();
                return service->stagedForced() || service->lastError();
            },
            10000));
        ASSERT_EQ(service->lastError(), std::nullopt);
        ASSERT_EQ(service->stagedForced()->version, version);
    }

    std::unique_ptr<UpdateService> service;
};

TEST_F(ForcedUpdate, SwapsOnceTheUserHasBeenIdleForTwoMinutes)
{
    stageForced("2.1");
    EXPECT_EQ(service->phase(), UpdateService::Phase::idle);
    EXPECT_TRUE(service->isIdleCheckRunning());

    idle = 119;
    scheduler.advance(20);
    EXPECT_TRUE(relaunches.isEmpty());

    idle = 120;
    busy = true;  // the settings or the onboarding window is open
    scheduler.advance(20);
    EXPECT_TRUE(relaunches.isEmpty());

    busy = false;  // only the island's own panel is up
    scheduler.advance(20);
    ASSERT_EQ(relaunches.size(), 1);
    EXPECT_EQ(relaunches[0].arguments, QStringList{"--silent-relaunch"});
    EXPECT_FALSE(service->isIdleCheckRunning());
}

TEST_F(ForcedUpdate, ANewerForcedPushReplacesTheStagedOne)
{
    stageForced("2.1");
    const QStringList first = stagingFolders();
    ASSERT_EQ(first.size(), 1);

    stageForced("2.2");
    const QStringList second = stagingFolders();
    ASSERT_EQ(second.size(), 1);
    EXPECT_NE(second, first) << "the first staging folder is gone with its release";

    // The same forced release pushed again is not staged again.
    const qsizetype requests = server.requests().size();
    service->handleFeed(pushed("2.2"), true);
    QTest::qWait(50);
    EXPECT_EQ(server.requests().size(), requests);
}

TEST_F(ForcedUpdate, ARetractedReleaseIsDropped)
{
    stageForced("2.1");
    service->handleFeed({{"version", "1.0"}}, false);  // the feed no longer offers anything newer
    EXPECT_EQ(service->available(), std::nullopt);
    EXPECT_EQ(service->stagedForced(), std::nullopt);
    EXPECT_FALSE(service->isIdleCheckRunning());
    EXPECT_TRUE(stagingFolders().isEmpty());
    idle = 500;
    scheduler.advance(60);
    EXPECT_TRUE(relaunches.isEmpty());
}

TEST_F(ForcedUpdate, AForcedPushDuringAnInstallOnlyOffers)
{
    service->setPhase(UpdateService::Phase::downloading);
    service->handleFeed(pushed("2.1"), true);
    EXPECT_EQ(service->available()->version, "2.1");
    QTest::qWait(50);
    EXPECT_TRUE(server.requests().isEmpty());
}

// ---- The verification tool ---------------------------------------------------------------

TEST(UpdateVerifyTool, PassesAGoodArtefactAndRefusesTamperedOnes)
{
    QTemporaryDir folder;
    SigningKey key;
    SigningKey other;
    const auto run = [&](const QByteArray& tarball, const QByteArray& signature, const QString& keyHex,
                         const QString& version) {
        QFile a(folder.filePath("a.tar.gz"));
        a.open(QIODevice::WriteOnly | QIODevice::Truncate);
        a.write(tarball);
        a.close();
        QFile s(folder.filePath("a.sig"));
        s.open(QIODevice::WriteOnly | QIODevice::Truncate);
        s.write(signature);
        s.close();
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TMPDIR", folder.filePath("tmp"));
        QDir().mkpath(folder.filePath("tmp"));
        tool.setProcessEnvironment(environment);
        tool.start(LUMEVA_UPDATE_VERIFY, {a.fileName(), s.fileName(), keyHex, version});
        tool.waitForFinished(10000);
        return std::make_pair(tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput()).trimmed());
    };
    const QByteArray good = updatetest::tarGz(updatetest::releaseEntries("lumeva-2.1", "2.1"));
    QByteArray flipped = good;
    flipped[20] = char(flipped[20] ^ 0x40);
    QList<TarEntry> escaping = updatetest::releaseEntries("lumeva-2.1", "2.1");
    escaping.append({"lumeva-2.1/../../escaped", K::file, "x", {}, 0644});
    const QByteArray escapingTar = updatetest::tarGz(escaping);

    EXPECT_EQ(run(good, key.sign(good), key.publicKeyHex(), "2.1"), std::make_pair(0, QString("ok")));
    EXPECT_EQ(run(flipped, key.sign(good), key.publicKeyHex(), "2.1"),
              std::make_pair(1, artefact::badSignatureMessage()));
    EXPECT_EQ(run(good, other.sign(good), key.publicKeyHex(), "2.1"),
              std::make_pair(1, artefact::badSignatureMessage()));
    EXPECT_EQ(run(escapingTar, key.sign(escapingTar), key.publicKeyHex(), "2.1"),
              std::make_pair(1, artefact::unreadableMessage()));
    EXPECT_EQ(run(good, key.sign(good), key.publicKeyHex(), "2.2"), std::make_pair(1, artefact::wrongVersionMessage()));
    EXPECT_FALSE(QFile::exists(folder.filePath("escaped")));
    EXPECT_TRUE(updatetest::listing(folder.filePath("tmp")).isEmpty()) << "the throw-away folder is gone";
}

}  // namespace
