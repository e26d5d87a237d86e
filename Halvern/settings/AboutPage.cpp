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
                    bool checkedSuccessfully, const QString& serviceHost, bool hasService)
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
    if (!hasService)
        return {{QStringLiteral("info.circle"),
                 Tone::neutral,
                 QStringLiteral("No update service in this build"),
                 QStringLiteral("This build does not look for updates: update it the way you installed it."),
                 {}},
                UpdateRow::Action::check};
    const QString schedule = serviceHost.isEmpty()
                                 ? QStringLiteral("Lumeva checks for updates on launch and every few hours.")
                                 : QStringLiteral("Lumeva checks ") + serviceHost +
                                       QStringLiteral(" for updates on launch and every few hours.");
    if (checkedSuccessfully)
        return {{QStringLiteral("checkmark.circle.fill"), Tone::good, QStringLiteral("You're up to date"), schedule,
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

// ---- The page ---------------------------------------------------------------------------

#include "core/AppModel.h"
#include "core/AppServices.h"
#include "foundation/AppSettings.h"
#include "foundation/AppVersion.h"
#include "settings/SettingsBlocks.h"
#include "settings/SettingsPages.h"
#include "shell/kit/IslandTheme.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Release notes of the newest versions, or a "Changelog" row that loads them.
class ReleaseList final : public QWidget {
public:
    explicit ReleaseList(UpdateService& updates)
        : updates_(updates)
        , layout_(new QVBoxLayout(this))
    {
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->setSpacing(0);
        connect(&updates, &UpdateService::releasesChanged, this, [this] { rebuild(); });
        rebuild();
    }

private:
    void rebuild()
    {
        while (QLayoutItem* item = layout_->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        const auto releases = aboutpage::shownReleases(updates_.releases());
        if (releases.isEmpty() && !updates_.hasService()) {
            // Nothing to load it from: said where the button would be.
            layout_->addWidget(
                new SettingsRow(QStringLiteral("Changelog"), std::nullopt, false,
                                new SettingsText(QStringLiteral("Not available in this build"), SettingsStyle::font(11),
                                                 SettingsStyle::secondaryText())));
            return;
        }
        if (releases.isEmpty()) {
            auto* load = new SettingsButton(QStringLiteral("Load"));
            connect(load, &QPushButton::clicked, this, [this] { updates_.loadChangelog(); });
            layout_->addWidget(new SettingsRow(QStringLiteral("Changelog"), std::nullopt, false, load));
            return;
        }
        for (int i = 0; i < releases.size(); ++i) {
            const auto& release = releases[i];
            auto* block = new QWidget;
            auto* column = new QVBoxLayout(block);
            column->setContentsMargins(SettingsStyle::kRowInset, 12, SettingsStyle::kRowInset, 12);
            column->setSpacing(5);
            auto* head = new QHBoxLayout;
            head->setSpacing(8);
            QFont mono = SettingsStyle::font(11, QFont::DemiBold);
            mono.setFamily(QStringLiteral("monospace"));
            head->addWidget(new SettingsText(QStringLiteral("v") + release.version, mono, SettingsStyle::accent()));
            head->addWidget(
                new SettingsText(release.title, SettingsStyle::font(12, QFont::DemiBold), SettingsStyle::primaryText()),
                1);
            head->addWidget(new SettingsText(release.date, SettingsStyle::font(10.5), SettingsStyle::white(0.35)));
            column->addLayout(head);
            for (const QString& note : release.notes)
                column->addWidget(new SettingsText(QStringLiteral("•  ") + note, SettingsStyle::font(11.5),
                                                   SettingsStyle::secondaryText(), SettingsText::Lines::wrap));
            layout_->addWidget(block);
            if (i + 1 < releases.size()) {
                auto* line = new QWidget;
                line->setFixedHeight(1);
                line->setContentsMargins(0, 0, 0, 0);
                line->setAutoFillBackground(true);
                QPalette palette = line->palette();
                palette.setColor(QPalette::Window, SettingsStyle::white(0.06));
                line->setPalette(palette);
                auto* indent = new QHBoxLayout;
                indent->setContentsMargins(SettingsStyle::kRowInset, 0, 0, 0);
                indent->addWidget(line);
                layout_->addLayout(indent);
            }
        }
    }

    UpdateService& updates_;
    QVBoxLayout* layout_;
};

// A row that opens its address: the title, then the detail and an arrow at the trailing edge.
QWidget* linkRow(const aboutpage::LinkRow& link)
{
    auto* open = new SettingsButton(link.detail + QStringLiteral("  ↗"));
    open->setFlat(true);
    QObject::connect(open, &QPushButton::clicked, open, [url = link.url] { QDesktopServices::openUrl(url); });
    return new SettingsRow(link.title, std::nullopt, link.divider, open);
}

}  // namespace

QWidget* buildAboutPage(SettingsContext& context)
{
    using namespace aboutpage;
    AppSettings& s = context.settings;
    UpdateService& updates = context.model.services().updates();
    const auto links = buildLinkSettings();
    const QString host = serviceHost(links.website);

    // Identity.
    auto* identity = new QWidget;
    auto* idRow = new QHBoxLayout(identity);
    idRow->setContentsMargins(16, 16, 16, 16);
    idRow->setSpacing(14);
    if (const QIcon appIcon = QApplication::windowIcon(); !appIcon.isNull()) {
        auto* icon = new QLabel;
        icon->setPixmap(appIcon.pixmap(56, 56));
        icon->setFixedSize(56, 56);
        idRow->addWidget(icon);
    } else {
        // No icon installed with the program: the island's own mark on its brand colour.
        idRow->addWidget(new SettingsIconTile(QStringLiteral("sparkles"), IslandTheme::brand(), 56));
    }
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(
        new SettingsText(QStringLiteral("Lumeva"), SettingsStyle::font(15, QFont::Bold), SettingsStyle::primaryText()));
    names->addWidget(
        new SettingsText(QStringLiteral("Halvern for Linux"), SettingsStyle::font(11), SettingsStyle::secondaryText()));
    idRow->addLayout(names, 1);
    idRow->addWidget(new ValueChip(versionText(AppVersion::current(), QString())));

    // Updates.
    const auto currentRow = [&updates, host] {
        return updateRow(updates.available(), updates.phase(), updates.lastCheckedAt().has_value(), host,
                         updates.hasService());
    };
    ActionRow* update = makeStatusRow(currentRow().look, false, [&updates, currentRow] {
        if (currentRow().action == UpdateRow::Action::install)
            updates.installAndRelaunch();
        else
            updates.check();
    });
    auto* error = new SettingsText({}, SettingsStyle::font(11), SettingsStyle::errorText(), SettingsText::Lines::wrap);
    error->setContentsMargins(SettingsStyle::kRowInset, 0, SettingsStyle::kRowInset, 12);
    const auto showUpdates = [update, error, &updates, currentRow] {
        showStatus(*update, currentRow().look);
        error->setText(updates.lastError().value_or(QString()));
        error->setVisible(updates.lastError().has_value());
    };
    showUpdates();
    QObject::connect(&updates, &UpdateService::phaseChanged, update, showUpdates);
    QObject::connect(&updates, &UpdateService::availableChanged, update, showUpdates);
    QObject::connect(&updates, &UpdateService::lastCheckedAtChanged, update, showUpdates);
    QObject::connect(&updates, &UpdateService::lastErrorChanged, update, showUpdates);

    auto* whatsNew = new SettingsCard(QStringLiteral("What's new"), {new ReleaseList(updates)});
    // Each showing of the page asks for the changelog again.
    updates.loadChangelog();

    auto* body = new SettingsPageBody({
        new SettingsCard(std::nullopt, {identity}),
        new SettingsCard(QStringLiteral("Updates"), {update, error}),
        whatsNew,
    });
    const auto rows = linkRows(links);
    if (!rows.isEmpty()) {
        auto* card = new SettingsCard(QStringLiteral("Links"));
        for (const auto& link : rows) card->addRow(linkRow(link));
        body->addCard(card);
    }
    auto* reset = new SettingsButton(QStringLiteral("Reset"));
    QObject::connect(reset, &QPushButton::clicked, reset, [&s] { s.reset(); });
    body->addCard(new SettingsCard(
        std::nullopt, {new SettingsRow(QStringLiteral("Reset all settings"), std::nullopt, false, reset)}));
    return body;
}
