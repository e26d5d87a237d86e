#include "settings/AppsPageRules.h"
#include "settings/PageParts.h"
#include "settings/SettingsBlocks.h"
#include "settings/SettingsPages.h"
#include "settings/SkinAppIconStore.h"
#include "notifications/AppIconProvider.h"

#include "agents/AgentInstallation.h"
#include "shell/kit/SymbolIcon.h"

#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>

using SkinCatalog::SkinListing;

namespace {

// The app's icon in 20 x 20, or its catalogue glyph when it is not installed.
class SkinAppIcon final : public QWidget {
public:
    SkinAppIcon(std::optional<QImage> icon, QString glyph)
        : icon_(std::move(icon))
        , glyph_(std::move(glyph))
    {
        setFixedSize(20, 20);
    }

    void setIcon(QImage icon)
    {
        icon_ = std::move(icon);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (icon_) {
            const QSizeF size = icon_->deviceIndependentSize().scaled(QSizeF(20, 20), Qt::KeepAspectRatio);
            painter.drawImage(QRectF(QPointF((20 - size.width()) / 2, (20 - size.height()) / 2), size), *icon_);
        } else {
            SymbolIcon::paint(painter, glyph_, QRectF(rect()), 12, SettingsStyle::white(0.5), QFont::DemiBold);
        }
    }

private:
    std::optional<QImage> icon_;
    QString glyph_;
};

// "agent" or "browser" on a faint capsule.
class KindPill final : public QWidget {
public:
    explicit KindPill(QString text)
        : text_(std::move(text))
    {
        const QFontMetrics metrics(SettingsStyle::font(9, QFont::DemiBold));
        setFixedSize(metrics.horizontalAdvance(text_) + 12, metrics.height() + 4);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(SettingsStyle::white(0.08));
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.setFont(SettingsStyle::font(9, QFont::DemiBold));
        painter.setPen(SettingsStyle::white(0.5));
        painter.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
};

// One app of the catalogue with the switch that allows its skin; dimmed with "not installed"
// when this computer has no such app (its switch still works). An app counts as installed when
// its icon is found; a coding agent also when its command or its session logs are.
class SkinAppRow final : public QWidget {
public:
    SkinAppRow(const SkinListing& app, AppSettings& settings, bool divider)
        : divider_(divider)
    {
        setFixedHeight(SettingsStyle::kRowHeight);
        const std::optional<QImage> icon = SkinAppIconStore::icon(app);
        const bool installed = icon || (app.agentSource && AgentInstallation::isInstalled(*app.agentSource));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(SettingsStyle::kRowInset, 0, SettingsStyle::kRowInset, 0);
        layout->setSpacing(10);
        auto* iconView = new SkinAppIcon(icon, app.glyph);
        layout->addWidget(iconView);
        auto* name = new SettingsText(app.name, SettingsStyle::font(13), SettingsStyle::rowTitle());
        layout->addWidget(name);
        layout->addWidget(new KindPill(skinKindPill(app.kind)));
        QWidget* notInstalled = nullptr;
        if (!installed) {
            notInstalled =
                new SettingsText(QStringLiteral("not installed"), SettingsStyle::font(10), SettingsStyle::white(0.3));
            layout->addWidget(notInstalled);
        }
        // The icons are read elsewhere: an app whose icon comes later is installed after all.
        if (!icon) {
            QObject::connect(&AppIconProvider::instance(), &AppIconProvider::arrived, this,
                             [this, app, iconView, notInstalled](const QString& key) {
                                 if (!SkinAppIconStore::isFor(key, app)) return;
                                 const std::optional<QImage> arrived = SkinAppIconStore::icon(app);
                                 if (!arrived) return;
                                 iconView->setIcon(*arrived);
                                 if (notInstalled) notInstalled->hide();
                                 setGraphicsEffect(nullptr);
                             });
        }
        layout->addStretch(1);
        layout->addSpacing(12);
        SettingsBinding<bool> allowed{
            [&settings, app] { return isSkinAllowed(settings.suppressedSkinBundleIDs(), app); },
            [&settings, app](const bool& on) { setSkinAllowed(settings, app, on); },
            [&settings](QObject* receiver, std::function<void()> changed) {
                QObject::connect(&settings, &AppSettings::suppressedSkinBundleIDsChanged, receiver,
                                 [changed = std::move(changed)] { changed(); });
            },
        };
        toggle_ = new SettingsSwitch(std::move(allowed));
        layout->addWidget(toggle_);
        if (!installed) {
            auto* dim = new QGraphicsOpacityEffect(this);
            dim->setOpacity(0.55);
            setGraphicsEffect(dim);
        }
    }

    SettingsSwitch* toggle() const { return toggle_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!divider_) return;
        QPainter painter(this);
        SettingsStyle::paintDivider(painter, *this);
    }

private:
    bool divider_;
    SettingsSwitch* toggle_;
};

// The agent's compact metric: "Tokens", "State" or "Context".
QWidget* metricMenu(AppSettings& settings, const SkinListing& agent)
{
    auto* menu = new QComboBox;
    menu->setFont(SettingsStyle::font(12));
    menu->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    menu->addItem(QStringLiteral("Tokens"), QStringLiteral("tokens"));
    menu->addItem(QStringLiteral("State"), QStringLiteral("state"));
    menu->addItem(QStringLiteral("Context"), QStringLiteral("context"));
    const auto follow = [menu, &settings, agent] {
        const QSignalBlocker quiet(menu);
        menu->setCurrentIndex(menu->findData(agentMetric(settings.agentMetricByBundleID(), agent)));
    };
    follow();
    QObject::connect(&settings, &AppSettings::agentMetricByBundleIDChanged, menu, follow);
    QObject::connect(menu, &QComboBox::activated, menu, [menu, &settings, agent](int index) {
        AppSettings::StringMap metrics = settings.agentMetricByBundleID();
        metrics.insert(agent.bundleID, menu->itemData(index).toString());
        settings.setAgentMetricByBundleID(metrics);
    });
    return menu;
}

}  // namespace

// App skins: which apps take over the island, and how coding agents behave in it.
QWidget* buildSkinsPage(SettingsContext& context)
{
    AppSettings& settings = context.settings;
    auto* page = new SettingsPageBody;
    const auto skins = [&settings] { return settings.skinsEnabled(); };

    auto* skinsRow =
        new ToggleRow(QStringLiteral("App skins"),
                      QStringLiteral("The frontmost app owns the island: its identity on the left, its live value on "
                                     "the right."),
                      false, LUMEVA_SETTING(settings, skinsEnabled, setSkinsEnabled));
    showWhile(new RowDividerOverlay(skinsRow), skins, &settings, &AppSettings::skinsEnabledChanged);
    auto* browserRow =
        new ToggleRow(QStringLiteral("Browser skins"),
                      QStringLiteral("Firefox, Chromium, Chrome, Brave & co. show tab identity and page controls "
                                     "in the notch."),
                      true, LUMEVA_SETTING(settings, browserSkinsEnabled, setBrowserSkinsEnabled));
    auto* agentRow = new ToggleRow(QStringLiteral("AI agent skins"),
                                   QStringLiteral("Claude, Codex and other coding tools show session state in the "
                                                  "notch."),
                                   false, LUMEVA_SETTING(settings, agentSkinsEnabled, setAgentSkinsEnabled));
    showWhile(browserRow, skins, &settings, &AppSettings::skinsEnabledChanged);
    showWhile(agentRow, skins, &settings, &AppSettings::skinsEnabledChanged);
    page->addCard(new SettingsCard(std::nullopt, {skinsRow, browserRow, agentRow}));

    const QList<SkinListing> listings = sortedSkinListings(listingsOfThisSystem(SkinCatalog::allSkinnable()));
    auto* apps = new SettingsCard(QStringLiteral("Individual apps"));
    for (qsizetype i = 0; i < listings.size(); ++i) {
        apps->addRow(new SkinAppRow(listings[i], settings, i < listings.size() - 1));
    }
    showWhile(apps, skins, &settings, &AppSettings::skinsEnabledChanged);
    page->addCard(apps);

    auto* browserOptions = new SettingsCard(
        QStringLiteral("Browser options"),
        {new ToggleRow(QStringLiteral("Compact page controls"),
                       QStringLiteral("Back, forward and new tab on the closed island."), false,
                       LUMEVA_SETTING(settings, browserCompactControlsEnabled, setBrowserCompactControlsEnabled))});
    showWhile(
        browserOptions, [&settings] { return settings.skinsEnabled() && settings.browserSkinsEnabled(); }, &settings,
        &AppSettings::skinsEnabledChanged, &AppSettings::browserSkinsEnabledChanged);
    page->addCard(browserOptions);

    auto* agents = new SettingsCard(
        QStringLiteral("AI agents"),
        {new ToggleRow(QStringLiteral("Keep running agents in the notch"),
                       QStringLiteral("A working Claude or Codex session stays as a closed chip after you leave its "
                                      "app."),
                       true, LUMEVA_SETTING(settings, agentBackgroundEnabled, setAgentBackgroundEnabled)),
         new ToggleRow(QStringLiteral("Show Claude plan limits"),
                       QStringLiteral("5-hour and weekly usage bars on the Claude card, computed locally from Claude "
                                      "Code's session logs."),
                       true, LUMEVA_SETTING(settings, claudeUsageEnabled, setClaudeUsageEnabled)),
         new ToggleRow(QStringLiteral("Approve Claude Code permissions from the notch"),
                       QStringLiteral("When Claude Code asks to run a command or edit a file, the island shows Allow "
                                      "and Deny. Installs a PermissionRequest hook in ~/.claude/settings.json; other "
                                      "hooks are left untouched."),
                       true, LUMEVA_SETTING(settings, agentPermissionsEnabled, setAgentPermissionsEnabled))});
    const QList<SkinListing> telemetry = telemetryAgents(listings);
    for (qsizetype i = 0; i < telemetry.size(); ++i) {
        const SkinListing agent = telemetry[i];
        SettingsBinding<bool> stays{
            [&settings, agent] { return agentStays(settings.agentBackgroundSuppressedIDs(), agent); },
            [&settings, agent](const bool& on) {
                settings.setAgentBackgroundSuppressedIDs(
                    agentStayListWith(settings.agentBackgroundSuppressedIDs(), agent, on));
            },
            [&settings](QObject* receiver, std::function<void()> changed) {
                QObject::connect(&settings, &AppSettings::agentBackgroundSuppressedIDsChanged, receiver,
                                 [changed = std::move(changed)] { changed(); });
            },
        };
        auto* stayRow = new ToggleRow(
            agent.name + QStringLiteral(" stays while working"),
            QStringLiteral("Off: ") + agent.name + QStringLiteral(" leaves the notch when you switch away."), true,
            std::move(stays));
        showWhile(
            stayRow, [&settings] { return settings.agentBackgroundEnabled(); }, &settings,
            &AppSettings::agentBackgroundEnabledChanged);
        agents->addRow(stayRow);
        agents->addRow(new SettingsRow(agent.name + QStringLiteral(" metric"),
                                       QStringLiteral("The live value on the closed island's right side."),
                                       i < telemetry.size() - 1, metricMenu(settings, agent)));
    }
    showWhile(
        agents, [&settings] { return settings.skinsEnabled() && settings.agentSkinsEnabled(); }, &settings,
        &AppSettings::skinsEnabledChanged, &AppSettings::agentSkinsEnabledChanged);
    page->addCard(agents);
    return page;
}
