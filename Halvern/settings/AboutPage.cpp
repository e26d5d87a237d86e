#include "settings/AboutPage.h"

#include <QRegularExpression>

namespace aboutpage {

QString versionText(const QString& version, const QString& build)
{
    if (version.isEmpty()) return QStringLiteral("dev");
    if (build.isEmpty()) return version;
    return version + QStringLiteral(" (") + build + QLatin1Char(')');
}

UpdateRow updateRow(const std::optional<UpdateService::Info>& available, UpdateService::Phase phase,
                    bool checkedSuccessfully, const QString& serviceHost)
{
    using Tone = StatusRowLook::Tone;
    if (available) {
        const QString title = QStringLiteral("Update available: v") + available->version;
        switch (phase) {
        case UpdateService::Phase::idle:
            return {{QStringLiteral("arrow.down.circle.fill"), Tone::warning, title,
                     QStringLiteral("Downloads, verifies and restarts in place. Takes a few seconds."),
                     QStringLiteral("Relaunch to Update")},
                    UpdateRow::Action::install};
        case UpdateService::Phase::downloading:
            return {{QStringLiteral("arrow.down.circle.fill"), Tone::warning, title,
                     QStringLiteral("Downloading the update…"), QStringLiteral("Updating…")},
                    UpdateRow::Action::install};
        case UpdateService::Phase::installing:
            return {{QStringLiteral("arrow.down.circle.fill"), Tone::warning, title, QStringLiteral("Installing…"),
                     QStringLiteral("Updating…")},
                    UpdateRow::Action::install};
        }
    }
    const QString schedule = serviceHost.isEmpty()
                                 ? QStringLiteral("Lumeva checks for updates on launch and every few hours.")
                                 : QStringLiteral("Lumeva checks ") + serviceHost +
                                       QStringLiteral(" for updates on launch and every few hours.");
    if (checkedSuccessfully)
        return {{QStringLiteral("checkmark.circle.fill"), Tone::positive, QStringLiteral("You're up to date"), schedule,
                 QStringLiteral("Check Now")},
                UpdateRow::Action::check};
    return {{QStringLiteral("exclamationmark.circle.fill"), Tone::warning, QStringLiteral("Couldn't check for updates"),
             schedule, QStringLiteral("Check Now")},
            UpdateRow::Action::check};
}

QList<UpdateService::Release> shownReleases(const QList<UpdateService::Release>& releases)
{
    return releases.mid(0, 3);
}

LinkSettings buildLinkSettings()
{
    return {QStringLiteral(LUMEVA_WEBSITE_URL), QStringLiteral(LUMEVA_PROFILE_URL),
            QStringLiteral(LUMEVA_SUPPORT_EMAIL)};
}

namespace {

std::optional<QUrl> httpsAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() || !url.userInfo().isEmpty())
        return std::nullopt;
    return url;
}

}  // namespace

QString serviceHost(const QString& website)
{
    const auto url = httpsAddress(website);
    return url ? url->host() : QString();
}

QList<LinkRow> linkRows(const LinkSettings& links)
{
    QList<LinkRow> rows;
    const auto site = httpsAddress(links.website);
    if (site) rows.append({QStringLiteral("Website"), site->host(), *site});
    if (const auto profile = httpsAddress(links.profile)) {
        QString shortAddress = profile->host() + profile->path();
        if (shortAddress.startsWith(QLatin1String("www."))) shortAddress.remove(0, 4);
        while (shortAddress.endsWith(QLatin1Char('/'))) shortAddress.chop(1);
        rows.append({QStringLiteral("Follow along"), shortAddress, *profile});
    }
    static const QRegularExpression address(QStringLiteral(R"(^[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}$)"));
    if (address.match(links.supportEmail).hasMatch()) {
        QUrl mail;
        mail.setScheme(QStringLiteral("mailto"));
        mail.setPath(links.supportEmail);
        rows.append({QStringLiteral("Support"), links.supportEmail, mail});
    }
    if (site) {
        QUrl blog = *site;
        QString path = blog.path();
        while (path.endsWith(QLatin1Char('/'))) path.chop(1);
        blog.setPath(path + QStringLiteral("/blog/"));
        blog.setQuery(QString());
        blog.setFragment(QString());
        rows.append({QStringLiteral("What is new"), site->host() + QStringLiteral("/blog"), blog});
    }
    if (!rows.isEmpty()) rows.last().divider = false;
    return rows;
}

}  // namespace aboutpage
