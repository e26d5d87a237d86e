#include "updates/UpdateService.h"

#include "foundation/AppVersion.h"
#include "foundation/Publish.h"
#include "foundation/WebServiceReply.h"
#include "updates/UpdatePushChannel.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QString chipShownKey = QStringLiteral("updateChipShownForVersion");
constexpr qint64 signatureCap = 4096;
constexpr int transferTimeoutMs = 30'000;

QList<qint64> versionComponents(const QString& version)
{
    // The whole piece is the number: "5\n" is no number and counts as 0.
    static const QRegularExpression integer(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    QList<qint64> components;
    for (const QString& piece : version.split(u'.', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 value = integer.match(piece).hasMatch() ? piece.toLongLong(&ok) : 0;
        components.append(ok ? value : 0);
    }
    return components;
}

// A feed address: an absolute http(s) URL, else the product site's page of that name.
QUrl feedAddress(const QJsonObject& feed, const char* key, const QUrl& siteURL, const char* fallbackPage)
{
    const QUrl url(feed.value(QLatin1String(key)).toString(), QUrl::StrictMode);
    if (url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) &&
        !url.host().isEmpty()) {
        return url;
    }
    return webservice::withPath(siteURL, QLatin1String(fallbackPage));
}

// Keeps no cookie: the updater's requests carry nothing from one to the next.
class NoCookies final : public QNetworkCookieJar {
public:
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

// Why a finished download does not count, or nothing when it does.
std::optional<QString> downloadFailure(QNetworkReply& reply, bool overCap)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (overCap || (status.isValid() && status.toInt() != 200)) return UpdateArtefact::downloadFailedMessage();
    if (reply.error() != QNetworkReply::NoError) return reply.errorString();
    if (!status.isValid()) return UpdateArtefact::downloadFailedMessage();
    return std::nullopt;
}

QUrl signatureURL(QUrl download)
{
    download.setPath(download.path() + QLatin1String(".sig"));
    return download;
}

}  // namespace

struct UpdateService::Staged {
    Info info;
    bool forced = false;
    std::shared_ptr<UpdateInstallation::StagingFolder> folder;  // the worker holds it too while it runs
    QByteArray signature;
    QString releaseFolder;  // set once verified
    bool ready = false;
};

std::optional<UpdateService::Info> UpdateService::Info::fromFeed(const QJsonObject& feed, const QUrl& siteURL)
{
    const QJsonValue version = feed.value(QLatin1String("version"));
    if (!version.isString()) return std::nullopt;
    return Info{version.toString(), feed.value(QLatin1String("date")).toString(),
                feedAddress(feed, "download", siteURL, "/download"),
                feedAddress(feed, "changelog", siteURL, "/changelog")};
}

UpdateService::UpdateService(Scheduler& scheduler, SettingsStore& settings, QObject* parent)
    : UpdateService(scheduler, settings, Setup{}, parent)
{
}

UpdateService::UpdateService(Scheduler& scheduler, SettingsStore& settings, Setup setup, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
    , settings_(settings)
    , setup_(std::move(setup))
    , installation_(setup_.installation.value_or(UpdateInstallation::Installation::running()))
{
}

UpdateService::~UpdateService()
{
    if (worker_.joinable()) worker_.join();
}

void UpdateService::setAvailable(std::optional<Info> info)
{
    publish(this, available_, std::move(info), &UpdateService::availableChanged);
    // A staged forced release that is no longer on offer (retracted, or overtaken) is dropped.
    if (staged_ && staged_->ready && (!available_ || *available_ != staged_->info)) dropStaged();
}

void UpdateService::setPhase(Phase phase) { publish(this, phase_, phase, &UpdateService::phaseChanged); }

void UpdateService::setLastError(std::optional<QString> error)
{
    publish(this, lastError_, std::move(error), &UpdateService::lastErrorChanged);
}

void UpdateService::setLastCheckedAt(std::optional<QDateTime> checkedAt)
{
    publish(this, lastCheckedAt_, std::move(checkedAt), &UpdateService::lastCheckedAtChanged);
}

void UpdateService::setReleases(QList<Release> releases)
{
    publish(this, releases_, std::move(releases), &UpdateService::releasesChanged);
}

std::optional<QUrl> UpdateService::serviceBase() const
{
    // An empty setting is no address: nothing is asked.
    if (!setup_.webServiceBase) return std::nullopt;
    return webservice::serviceBase(setup_.webServiceBase());
}

void UpdateService::start()
{
    if (running_) return;
    running_ = true;
    if (!UpdateInstallation::checkInstallation(installation_)) {
        // What earlier updates left beside the installation (the release before the last swap).
        worker_ = std::thread([parent = installation_.parentFolder(), program = installation_.program] {
            UpdateInstallation::removeLeftovers(parent, program);
        });
    }
    if (serviceBase()) {
        check();
        feedTimer_ = scheduler_.every(feedInterval, [this] { check(); });
    }
    const QString host = setup_.pushHost ? setup_.pushHost() : QString();
    if (const auto url = webservice::socketURL(host, QStringLiteral("/connect"))) {
        push_ = std::make_unique<UpdatePushChannel>(scheduler_, *url);
        connect(push_.get(), &UpdatePushChannel::feedReceived, this,
                [this](const QJsonObject& feed) { handleFeed(feed, true); });
        push_->connectNow();
    }
}

QNetworkAccessManager& UpdateService::network()
{
    if (!network_) {
        network_ = std::make_unique<QNetworkAccessManager>();
        network_->setCookieJar(new NoCookies);
    }
    return *network_;
}

QNetworkReply* UpdateService::fetchObject(const QString& path, std::function<void(const QJsonObject&)> use)
{
    const auto base = serviceBase();
    if (!base) return nullptr;
    QNetworkReply* reply =
        webservice::get(network(), webservice::withPath(*base, path), {feedCap, transferTimeoutMs, 10});
    connect(reply, &QNetworkReply::finished, this, [reply, use = std::move(use)] {
        reply->deleteLater();
        if (const auto object = webservice::jsonObjectOf(*reply)) use(*object);
    });
    return reply;
}

QNetworkReply* UpdateService::check()
{
    return fetchObject(QStringLiteral("/version.json"), [this](const QJsonObject& feed) {
        setLastCheckedAt(QDateTime::currentDateTimeUtc());
        handleFeed(feed, false);
    });
}

QNetworkReply* UpdateService::loadChangelog()
{
    return fetchObject(QStringLiteral("/changelog.json"), [this](const QJsonObject& changelog) {
        if (auto releases = releasesFromChangelog(changelog)) setReleases(std::move(*releases));
    });
}

std::optional<QList<UpdateService::Release>> UpdateService::releasesFromChangelog(const QJsonObject& changelog)
{
    const QJsonValue entries = changelog.value(QLatin1String("releases"));
    if (!entries.isArray()) return std::nullopt;
    const QJsonArray array = entries.toArray();
    if (!std::all_of(array.begin(), array.end(), [](const QJsonValue& entry) { return entry.isObject(); }))
        return std::nullopt;
    QList<Release> releases;
    for (const QJsonValue& value : array) {
        const QJsonObject entry = value.toObject();
        const QJsonValue version = entry.value(QLatin1String("version"));
        if (!version.isString()) continue;
        QStringList notes;
        for (const QJsonValue& note : entry.value(QLatin1String("notes")).toArray()) {
            if (note.isString()) notes.append(note.toString());
        }
        releases.append({version.toString(), entry.value(QLatin1String("date")).toString(),
                         entry.value(QLatin1String("title")).toString(), notes});
    }
    return releases;
}

void UpdateService::handleFeed(const QJsonObject& feed, bool fromPush)
{
    const auto info = Info::fromFeed(feed, serviceBase().value_or(QUrl()));
    if (!info || !isVersionNewer(info->version, installation_.version)) {
        if (!fromPush) setAvailable(std::nullopt);
        return;
    }
    setAvailable(*info);
    const QJsonValue force = feed.value(QLatin1String("force"));
    if (fromPush && force.isBool() && force.toBool() && phase_ == Phase::idle && stagedForced() != info)
        stage(*info, true);
}

std::optional<UpdateService::Info> UpdateService::stagedForced() const
{
    if (staged_ && staged_->forced && staged_->ready) return staged_->info;
    return std::nullopt;
}

void UpdateService::installAndRelaunch()
{
    if (!available_ || phase_ != Phase::idle) return;
    if (staged_ && staged_->ready && staged_->info == *available_) {
        swapAndRelaunch();
        return;
    }
    stage(*available_, false);
}

void UpdateService::stage(const Info& info, bool forced)
{
    if (!UpdateArtefact::publicKeyFromHex(setup_.publicKeyHex)) {
        setLastError(UpdateArtefact::noKeyMessage());
        return;
    }
    if (const auto problem = UpdateInstallation::checkInstallation(installation_)) {
        setLastError(*problem);
        return;
    }
    dropStaged();  // a new staging replaces a staged forced release and its idle check
    setLastError(std::nullopt);
    setPhase(Phase::downloading);
    QString error;
    auto folder = UpdateInstallation::StagingFolder::create(installation_.parentFolder(), &error);
    if (!folder) {
        fail(error);
        return;
    }
    staged_ = std::make_unique<Staged>(Staged{info, forced, std::move(folder), {}, {}, false});
    const quint64 generation = ++generation_;
    const QString artefactPath = staged_->folder->filePath(QStringLiteral("artefact.tar.gz"));
    QNetworkReply* reply = webservice::get(network(), info.downloadURL, {setup_.artefactCap, transferTimeoutMs, 10});
    download(reply, artefactPath, [this, generation, info, forced](std::optional<QString> failure) {
        if (generation != generation_) return;
        if (failure) {
            fail(*failure);
            return;
        }
        QNetworkReply* signature =
            webservice::get(network(), signatureURL(info.downloadURL), {signatureCap, transferTimeoutMs, 10});
        connect(signature, &QNetworkReply::finished, this, [this, generation, signature, info, forced] {
            signature->deleteLater();
            if (generation != generation_) return;
            const QByteArray bytes = signature->read(signatureCap + 1);
            if (const auto failure = downloadFailure(*signature, bytes.size() > signatureCap)) {
                fail(*failure);
                return;
            }
            staged_->signature = bytes;
            unpackStaged(info, forced);
        });
    });
}

void UpdateService::download(QNetworkReply* reply, const QString& filePath,
                             std::function<void(std::optional<QString>)> done)
{
    auto file = std::make_shared<QFile>(filePath);
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        reply->abort();
        reply->deleteLater();
        const QString message = file->errorString();
        scheduler_.later([done, message] { done(message); });
        return;
    }
    auto overCap = std::make_shared<bool>(false);
    auto writeFailed = std::make_shared<bool>(false);
    const qint64 cap = setup_.artefactCap;
    const auto drain = [reply, file, overCap, writeFailed, cap] {
        const QByteArray chunk = reply->readAll();
        if (file->size() + chunk.size() > cap) {
            *overCap = true;
            reply->abort();
            return;
        }
        if (file->write(chunk) != chunk.size()) {
            *writeFailed = true;
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::readyRead, this, drain);
    connect(reply, &QNetworkReply::finished, this, [reply, file, overCap, writeFailed, drain, done] {
        reply->deleteLater();
        if (!*overCap && !*writeFailed && reply->error() == QNetworkReply::NoError) drain();
        if (*writeFailed) {
            done(file->errorString());
            return;
        }
        file->close();
        const bool aborted = reply->error() == QNetworkReply::OperationCanceledError;
        done(downloadFailure(*reply, *overCap || aborted));
    });
}

void UpdateService::unpackStaged(const Info& info, bool forced)
{
    setPhase(Phase::installing);
    if (worker_.joinable()) worker_.join();
    auto folder = staged_->folder;
    const QString artefact = folder->filePath(QStringLiteral("artefact.tar.gz"));
    const QString into = folder->filePath(QStringLiteral("release"));
    if (!QDir().mkdir(into)) {
        fail(UpdateArtefact::unreadableMessage());
        return;
    }
    const quint64 generation = generation_;
    worker_ = std::thread([this, folder, artefact, into, info, forced, generation, signature = staged_->signature,
                           key = setup_.publicKeyHex, limits = setup_.unpackLimits,
                           expected = UpdateArtefact::Expectation{info.version, installation_.version}]() mutable {
        const UpdateArtefact::Verified result =
            UpdateArtefact::verifyAndUnpack(artefact, signature, key, into, expected, limits);
        QFile::remove(artefact);
        // Let go of the folder before the result is told: a refusal drops the staging there, and
        // it must be gone when the refusal is reported, not when this thread happens to end.
        folder.reset();
        QMetaObject::invokeMethod(
            this,
            [this, info, forced, generation, result] {
                if (generation == generation_) staged(info, forced, result);
            },
            Qt::QueuedConnection);
    });
}

void UpdateService::staged(const Info& info, bool forced, const UpdateArtefact::Verified& result)
{
    if (!result.ok()) {
        fail(result.error);
        return;
    }
    staged_->releaseFolder = result.releaseFolder;
    staged_->ready = true;
    if (!forced) {
        swapAndRelaunch();
        return;
    }
    setPhase(Phase::idle);
    if (!available_ || *available_ != info) {  // retracted while it downloaded
        dropStaged();
        return;
    }
    idleTimer_ = scheduler_.every(idleCheckInterval, [this] { applyForcedIfIdle(); });
}

void UpdateService::applyForcedIfIdle()
{
    if (!stagedForced()) {
        idleTimer_.cancel();
        return;
    }
    const double idle = setup_.idleSeconds ? setup_.idleSeconds() : 0;
    const bool busy = setup_.appIsBusy && setup_.appIsBusy();
    if (idle < idleBeforeForcedInstall || busy) return;
    idleTimer_.cancel();
    swapAndRelaunch();
}

void UpdateService::swapAndRelaunch()
{
    // The program to start is named before the swap: afterwards the running executable's own
    // path names the moved-away copy.
    const QString program = installation_.programInFolder();
    setPhase(Phase::installing);
    idleTimer_.cancel();
    if (const auto error =
            UpdateInstallation::swap(staged_->releaseFolder, installation_.folder,
                                     staged_->folder->filePath(QStringLiteral("previous")), setup_.renames)) {
        fail(*error);
        return;
    }
    staged_->folder->keep();  // it holds the previous release; the next start clears it
    staged_.reset();
    if (!setup_.relaunch || !setup_.relaunch(program, {QStringLiteral("--silent-relaunch")})) {
        setLastError(UpdateInstallation::relaunchFailedMessage());
        setPhase(Phase::idle);
    }
}

void UpdateService::fail(const QString& message)
{
    ++generation_;
    staged_.reset();
    idleTimer_.cancel();
    setLastError(message);
    setPhase(Phase::idle);
}

void UpdateService::dropStaged()
{
    if (!staged_ || !staged_->ready) return;
    staged_.reset();
    idleTimer_.cancel();
}

bool UpdateService::shouldShowChip() const
{
    if (!available_) return false;
    const QVariant shown = settings_.value(chipShownKey);
    return !shown.isValid() || shown.toString() != available_->version;
}

void UpdateService::markChipShown()
{
    if (available_) settings_.setValue(chipShownKey, available_->version);
}

QString UpdateService::currentVersion()
{
    const QString version = AppVersion::current();
    return version.isEmpty() ? QStringLiteral("0") : version;
}

QString UpdateService::builtInPublicKey() { return QStringLiteral(LUMEVA_UPDATE_PUBLIC_KEY); }

bool UpdateService::isVersionNewer(const QString& version, const QString& than)
{
    const QList<qint64> a = versionComponents(version);
    const QList<qint64> b = versionComponents(than);
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const qint64 left = a.value(i, 0);
        const qint64 right = b.value(i, 0);
        if (left != right) return left > right;
    }
    return false;
}
