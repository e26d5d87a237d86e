#include "shell/kit/IslandMenu.h"

#include "shell/kit/DarkMenu.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/SymbolIcon.h"
#include "foundation/AppSettings.h"
#include "sensing/KeyNames.h"
#include "updates/UpdateService.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

Q_LOGGING_CATEGORY(lcIslandMenu, "com.ardwent.halvern.menu")

namespace {

constexpr double kTextSize = 13;
constexpr int kIconSide = 16;
constexpr double kIconSymbolSize = 12;

QString rgba(const QColor& colour)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alphaF(), 0, 'f', 3);
}

}  // namespace

std::vector<IslandMenuRow> appMenuRows(KeysHeard heard)
{
    using Action = IslandMenuRow::Action;
    using island::IslandActivity;
    const auto row = [](Action action, const char* title, const char* symbol, QString keys = {}) {
        return IslandMenuRow{action, QString::fromUtf8(title), QString::fromLatin1(symbol), IslandActivity::home,
                             std::move(keys)};
    };
    return {
        row(Action::togglePinned, "Show Island", "capsule.portrait.fill"),
        row(Action::openTray, "Open Tray", "tray.full.fill", heard.trayChord ? KeyNames::trayChord() : QString()),
        row(Action::toggleTranscription, "Toggle Transcribe", "mic.fill",
            heard.transcribe ? KeyNames::transcribe() : QString()),
        IslandMenuRow::divider(),
        row(Action::installUpdate, "", "arrow.down.circle"),
        row(Action::openSettings, "Settings\u2026", "gearshape"),
        row(Action::showWelcome, "Welcome to Lumeva", "hand.wave.fill"),
        row(Action::openAbout, "About Lumeva", "info.circle"),
        IslandMenuRow::divider(),
        row(Action::quit, "Quit Lumeva", "power"),
    };
}

namespace IslandMenu {

void styleDark(QMenu& menu)
{
    QPalette palette = menu.palette();
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        palette.setColor(role, IslandTheme::menuSurface());
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, IslandTheme::primary());
    palette.setColor(QPalette::Highlight, IslandTheme::white(0.14));
    palette.setColor(QPalette::HighlightedText, IslandTheme::primary());
    menu.setPalette(palette);
    menu.setFont(IslandLabel::font(kTextSize, QFont::Normal));
    menu.setStyleSheet(QStringLiteral("QMenu { background: %1; border: 1px solid %2; padding: 5px; }"
                                      "QMenu::item { color: %3; padding: 5px 18px 5px 8px; border-radius: 5px; }"
                                      "QMenu::item:selected { background: %4; }"
                                      "QMenu::icon { padding-left: 8px; }"
                                      "QMenu::separator { height: 1px; background: %2; margin: 4px 8px; }")
                           .arg(rgba(IslandTheme::menuSurface()), rgba(IslandTheme::white(0.12)),
                                rgba(IslandTheme::primary()), rgba(IslandTheme::white(0.14))));
}

QIcon icon(QStringView symbol, const QPalette& palette)
{
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap pixmap(QSize(kIconSide, kIconSide) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    SymbolIcon::paint(painter, symbol, QRectF(0, 0, kIconSide, kIconSide), kIconSymbolSize,
                      palette.color(QPalette::WindowText));
    return QIcon(pixmap);
}

DarkMenu* create(const std::vector<IslandMenuRow>& rows, AppSettings& settings, UpdateService& updates,
                 IslandMenuActions actions, QWidget* parent)
{
    auto* menu = new DarkMenu(parent);
    addRows(*menu, rows, settings, updates, actions, true);
    return menu;
}

void addRows(QMenu& menu, const std::vector<IslandMenuRow>& rows, AppSettings& settings, UpdateService& updates,
             const IslandMenuActions& actions, bool withIcons)
{
    // Each item runs its action for as long as it lives.
    const auto run = [](QAction* action, const std::function<void()>& does) {
        if (does) QObject::connect(action, &QAction::triggered, action, does);
    };
    for (const IslandMenuRow& row : rows) {
        if (row.action == IslandMenuRow::Action::divider) {
            menu.addSeparator();
            continue;
        }
        // The keys stand after a tab, which menus draw in their column of keys: a hint that
        // binds nothing.
        const QString text = row.keys.isEmpty() ? row.title : row.title + u'\t' + row.keys;
        QAction* action = withIcons ? menu.addAction(icon(row.symbol, menu.palette()), text) : menu.addAction(text);
        const auto select = [&actions](island::IslandActivity activity) -> std::function<void()> {
            if (!actions.select) return {};
            return [chosen = actions.select, activity] { chosen(activity); };
        };
        const auto openSettings = [&actions](std::optional<QString> page) -> std::function<void()> {
            if (!actions.openSettings) return {};
            return [open = actions.openSettings, page] { open(page); };
        };
        switch (row.action) {
        case IslandMenuRow::Action::select: run(action, select(row.activity)); break;
        case IslandMenuRow::Action::collapse: run(action, actions.collapse); break;
        case IslandMenuRow::Action::openSettings: run(action, openSettings(std::nullopt)); break;
        case IslandMenuRow::Action::quit:
            QObject::connect(action, &QAction::triggered, qApp,
                             [] { qCInfo(lcIslandMenu) << "asked to quit from a menu"; });
            QObject::connect(action, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
            break;
        case IslandMenuRow::Action::togglePinned: run(action, actions.togglePinned); break;
        case IslandMenuRow::Action::openTray:
            action->setEnabled(settings.shelfEnabled());
            QObject::connect(&settings, &AppSettings::shelfEnabledChanged, action, &QAction::setEnabled);
            run(action, select(island::IslandActivity::shelf));
            break;
        case IslandMenuRow::Action::toggleTranscription:
            action->setEnabled(settings.transcriptionEnabled());
            QObject::connect(&settings, &AppSettings::transcriptionEnabledChanged, action, &QAction::setEnabled);
            run(action, actions.toggleTranscription);
            break;
        case IslandMenuRow::Action::installUpdate: {
            UpdateService* updater = &updates;
            const auto follow = [action, updater] {
                const bool idle = updater->phase() == UpdateService::Phase::idle;
                action->setVisible(updater->available().has_value());
                action->setEnabled(idle);
                if (updater->available()) {
                    action->setText(idle ? QStringLiteral("Relaunch to Update (v%1)").arg(updater->available()->version)
                                         : QStringLiteral("Updating\u2026"));
                }
            };
            follow();
            QObject::connect(updater, &UpdateService::availableChanged, action, follow);
            QObject::connect(updater, &UpdateService::phaseChanged, action, follow);
            QObject::connect(action, &QAction::triggered, updater, [updater] { updater->installAndRelaunch(); });
            break;
        }
        case IslandMenuRow::Action::showWelcome: run(action, actions.showWelcome); break;
        case IslandMenuRow::Action::openAbout: run(action, openSettings(QStringLiteral("about"))); break;
        case IslandMenuRow::Action::divider: break;
        }
    }
}

}  // namespace IslandMenu
