#pragma once

#include "foundation/Scheduler.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The app's updater: the newer version on offer, the installer's progress and the changelog.
// The feed, the push channel and the installer arrive with the network backend; for now the
// service publishes what a backend gives it and remembers which version's chip was shown.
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

    // `settings` keeps the version whose chip was last shown.
    UpdateService(Scheduler& scheduler, QSettings& settings, QObject* parent = nullptr);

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

    // Starts the feed checks and the push channel; there is no stop.
    void start();
    bool isRunning() const { return running_; }
    void check();
    void loadChangelog();
    void installAndRelaunch();

    // Whether an update is on offer whose chip has not been shown yet.
    bool shouldShowChip() const;
    // Remembers that the chip of the offered version has been shown.
    void markChipShown();

    // The running version: the application version, or "0" when it has none.
    static QString currentVersion();
    // Compares dot-separated versions component by component; a missing or non-numeric
    // component counts as 0.
    static bool isVersionNewer(const QString& version, const QString& than);

signals:
    void availableChanged(const std::optional<UpdateService::Info>& available);
    void phaseChanged(UpdateService::Phase phase);
    void lastErrorChanged(const std::optional<QString>& lastError);
    void lastCheckedAtChanged(const std::optional<QDateTime>& lastCheckedAt);
    void releasesChanged(const QList<UpdateService::Release>& releases);

private:
    Scheduler& scheduler_;  // the feed timer and the push reconnects run on it
    QSettings& settings_;
    std::optional<Info> available_;
    Phase phase_ = Phase::idle;
    std::optional<QString> lastError_;
    std::optional<QDateTime> lastCheckedAt_;
    QList<Release> releases_;
    bool running_ = false;
};
