#pragma once

#include "foundation/Scheduler.h"
#include "foundation/SettingsStore.h"
#include "updates/UpdateArtefact.h"
#include "updates/UpdateInstallation.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <thread>

class QNetworkAccessManager;
class QNetworkReply;
class UpdatePushChannel;

// The app's updater. It learns of newer versions from the web service's feed (at start, every
// six hours and on request) and from the push channel, loads the changelog, and installs an
// offered release: a signed tarball, downloaded into a private folder beside the installation,
// verified before anything is unpacked, checked, swapped in for the running folder in one step
// and started. A forced release from the push channel is staged in the background and swapped
// in once the user has been idle for two minutes.
class UpdateService final : public QObject {
    Q_OBJECT

public:
    // A newer version on offer.
    struct Info {
        QString version;
        QString date;  // shown unchanged; empty when the feed gives none
        QUrl downloadURL;
        QUrl changelogURL;

        // Reads a feed object (the feed answer or a push message). None without a "version"
        // string; an address that is missing or not an absolute http(s) URL gives the product
        // site's download or changelog page under `siteURL`.
        static std::optional<Info> fromFeed(const QJsonObject& feed, const QUrl& siteURL);

        friend bool operator==(const Info&, const Info&) = default;
    };

    // One changelog entry.
    struct Release {
        QString version;
        QString date;
        QString title;
        QStringList notes;

        friend bool operator==(const Release&, const Release&) = default;
    };

    enum class Phase { idle, downloading, installing };

    Q_PROPERTY(std::optional<UpdateService::Info> available READ available NOTIFY availableChanged)
    Q_PROPERTY(UpdateService::Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(std::optional<QString> lastError READ lastError NOTIFY lastErrorChanged)
    Q_PROPERTY(std::optional<QDateTime> lastCheckedAt READ lastCheckedAt NOTIFY lastCheckedAtChanged)
    Q_PROPERTY(QList<UpdateService::Release> releases READ releases NOTIFY releasesChanged)

    // What the service needs from outside; every part has a default that does nothing.
    struct Setup {
        std::function<QString()> webServiceBase;  // the setting's text; empty: no feed, no changelog
        std::function<QString()> pushHost;        // the setting's text; empty: no push channel
        QString publicKeyHex = builtInPublicKey();
        // The folder this process runs from; by default the running program's.
        std::optional<UpdateInstallation::Installation> installation;
        // Starts `program` with `arguments` and ends this process; false when it could not start.
        std::function<bool(const QString& program, const QStringList& arguments)> relaunch;
        std::function<double()> idleSeconds;  // how long the user has been idle; 0 when unknown
        std::function<bool()> appIsBusy;      // a window of the app the user works in is open
        qint64 artefactCap = 512LL * 1024 * 1024;
        UpdateArtefact::UnpackLimits unpackLimits;
        UpdateInstallation::Renames renames = UpdateInstallation::Renames::system();
    };

    static constexpr double feedInterval = 21600;
    static constexpr double idleCheckInterval = 20;
    static constexpr double idleBeforeForcedInstall = 120;
    static constexpr qint64 feedCap = 1024 * 1024;

    // `settings` keeps the version whose chip was last shown.
    UpdateService(Scheduler& scheduler, SettingsStore& settings, QObject* parent = nullptr);
    UpdateService(Scheduler& scheduler, SettingsStore& settings, Setup setup, QObject* parent = nullptr);
    ~UpdateService() override;

    // The newer version on offer; none when there is none.
    const std::optional<Info>& available() const { return available_; }
    void setAvailable(std::optional<Info> info);
    Phase phase() const { return phase_; }
    void setPhase(Phase phase);
    // The message of the last failed installation.
    const std::optional<QString>& lastError() const { return lastError_; }
    void setLastError(std::optional<QString> error);
    const std::optional<QDateTime>& lastCheckedAt() const { return lastCheckedAt_; }
    void setLastCheckedAt(std::optional<QDateTime> checkedAt);
    const QList<Release>& releases() const { return releases_; }
    void setReleases(QList<Release> releases);

    // Starts the feed checks and the push channel, and clears what earlier updates left
    // beside the installation; there is no stop.
    void start();
    bool isRunning() const { return running_; }
    // Fetches the feed once. Returns the request under way (it goes once it has finished), or
    // none when there is no web service to ask.
    QNetworkReply* check();
    // Fetches the changelog once; returns the request as `check` does.
    QNetworkReply* loadChangelog();
    // Whether the settings name a web service to ask for updates and the changelog (none in a
    // development build).
    bool hasService() const { return serviceBase().has_value(); }
    // Downloads, verifies and installs the offered release, then relaunches; failures end in
    // `lastError`.
    void installAndRelaunch();
    // Reads a feed object: from the feed (`fromPush` false) or the push channel.
    void handleFeed(const QJsonObject& feed, bool fromPush);

    // Set by the app once its windows and its relaunch exist.
    void setRelaunch(std::function<bool(const QString&, const QStringList&)> relaunch)
    {
        setup_.relaunch = std::move(relaunch);
    }
    void setAppIsBusy(std::function<bool()> appIsBusy) { setup_.appIsBusy = std::move(appIsBusy); }
    void setIdleSeconds(std::function<double()> idleSeconds) { setup_.idleSeconds = std::move(idleSeconds); }

    // The connection to the web service: no cookies kept, no cache. The check-in sends its
    // reports through it too.
    QNetworkAccessManager& network();

    // The forced release staged and waiting for the user to be idle, if any.
    std::optional<Info> stagedForced() const;
    bool isIdleCheckRunning() const { return idleTimer_.isActive(); }
    UpdatePushChannel* pushChannel() const { return push_.get(); }

    // Whether an update is on offer whose chip has not been shown yet.
    bool shouldShowChip() const;
    // Remembers that the chip of the offered version has been shown.
    void markChipShown();

    // The running version: the application version, or "0" when it has none.
    static QString currentVersion();
    // Compares dot-separated versions component by component; a missing or non-numeric
    // component counts as 0.
    static bool isVersionNewer(const QString& version, const QString& than);
    // The changelog's entries, or none when it is not an object with a "releases" array of
    // objects; entries without a string "version" are skipped.
    static std::optional<QList<Release>> releasesFromChangelog(const QJsonObject& changelog);
    // The build's public update key, hexadecimal; empty in builds that can't update.
    static QString builtInPublicKey();

signals:
    void availableChanged(const std::optional<UpdateService::Info>& available);
    void phaseChanged(UpdateService::Phase phase);
    void lastErrorChanged(const std::optional<QString>& lastError);
    void lastCheckedAtChanged(const std::optional<QDateTime>& lastCheckedAt);
    void releasesChanged(const QList<UpdateService::Release>& releases);

private:
    struct Staged;
    std::optional<QUrl> serviceBase() const;
    // Fetches `path` from the service and hands the reply's JSON object to `use`; a failed
    // request or a body that is no JSON object is let go. Null without a service.
    QNetworkReply* fetchObject(const QString& path, std::function<void(const QJsonObject&)> use);
    void stage(const Info& info, bool forced);
    void download(QNetworkReply* reply, const QString& filePath, std::function<void(std::optional<QString>)> done);
    void unpackStaged(const Info& info, bool forced);
    void staged(const Info& info, bool forced, const UpdateArtefact::Verified& result);
    void swapAndRelaunch();
    void fail(const QString& message);
    void dropStaged();
    void applyForcedIfIdle();

    Scheduler& scheduler_;  // the feed timer and the push reconnects run on it
    SettingsStore& settings_;
    Setup setup_;
    UpdateInstallation::Installation installation_;
    std::unique_ptr<QNetworkAccessManager> network_;
    std::unique_ptr<UpdatePushChannel> push_;
    TaskHandle feedTimer_;
    TaskHandle idleTimer_;
    std::unique_ptr<Staged> staged_;  // the release being staged or staged
    quint64 generation_ = 0;          // counts stagings; late replies of an earlier one are dropped
    std::thread worker_;              // verifies and unpacks; joined before the service goes
    std::optional<Info> available_;
    Phase phase_ = Phase::idle;
    std::optional<QString> lastError_;
    std::optional<QDateTime> lastCheckedAt_;
    QList<Release> releases_;
    bool running_ = false;
};
