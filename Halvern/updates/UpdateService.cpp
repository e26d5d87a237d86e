#include "updates/UpdateService.h"
#include "foundation/Publish.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QString chipShownKey = QStringLiteral("updateChipShownForVersion");

QList<qint64> versionComponents(const QString& version)
{
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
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
    QUrl page = siteURL;
    QString path = page.path();
    while (path.endsWith(u'/')) path.chop(1);
    page.setPath(path + QLatin1String(fallbackPage));
    return page;
}

}  // namespace

std::optional<UpdateService::Info> UpdateService::Info::fromFeed(const QJsonObject& feed, const QUrl& siteURL)
{
    const QJsonValue version = feed.value(QLatin1String("version"));
    if (!version.isString()) return std::nullopt;
    return Info{version.toString(), feed.value(QLatin1String("date")).toString(),
                feedAddress(feed, "download", siteURL, "/download"),
                feedAddress(feed, "changelog", siteURL, "/changelog")};
}

UpdateService::UpdateService(Scheduler& scheduler, QSettings& settings, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
    , settings_(settings)
{
}

void UpdateService::setAvailable(std::optional<Info> info)
{
    publish(this, available_, std::move(info), &UpdateService::availableChanged);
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

void UpdateService::start()
{
    // The feed timer and the push channel belong to the network backend.
    running_ = true;
}

void UpdateService::check()
{
    // Fetching the feed belongs to the network backend.
}

void UpdateService::loadChangelog()
{
    // Fetching the changelog belongs to the network backend.
}

void UpdateService::installAndRelaunch()
{
    // Downloading and installing belong to the installer backend.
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
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("0") : version;
}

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
