#include "app/MenuBarExtra.h"

#include "app/AppLog.h"
#include "core/AppModel.h"
#include "foundation/AppSettings.h"
#include "updates/UpdateService.h"

#include <QCursor>
#include <QPainter>
#include <QPainterPath>

namespace {

void call(const std::function<void()>& action)
{
    if (action) action();
}

}  // namespace

MenuBarExtra::MenuBarExtra(AppModel& model, Actions actions, QObject* parent)
    : QObject(parent)
    , model_(model)
    , actions_(std::move(actions))
{
    AppSettings& settings = model_.settings();
    addItem(QStringLiteral("Show Island"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I),
            [this] { model_.togglePinned(); });
    openTray_ = addItem(QStringLiteral("Open Tray"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T),
                        [this] { model_.select(island::IslandActivity::shelf); });
    toggleTranscribe_ = addItem(QStringLiteral("Toggle Transcribe"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_M),
                                [this] { model_.toggleTranscription(); });
    menu_.addSeparator();
    update_ = addItem(QString(), QKeySequence(), [this] { model_.services().updates().installAndRelaunch(); });
    addItem(QStringLiteral("Settings\u2026"), QKeySequence(Qt::CTRL | Qt::Key_Comma), [this] {
        if (actions_.openSettings) actions_.openSettings(std::nullopt);
    });
    addItem(QStringLiteral("Welcome to Lumeva"), QKeySequence(), [this] { call(actions_.showWelcome); });
    addItem(QStringLiteral("About Lumeva"), QKeySequence(), [this] {
        if (actions_.openSettings) actions_.openSettings(QStringLiteral("about"));
    });
    menu_.addSeparator();
    addItem(QStringLiteral("Quit Lumeva"), QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { call(actions_.quit); });

    openTray_->setEnabled(settings.shelfEnabled());
    connect(&settings, &AppSettings::shelfEnabledChanged, openTray_, &QAction::setEnabled);
    toggleTranscribe_->setEnabled(settings.transcriptionEnabled());
    connect(&settings, &AppSettings::transcriptionEnabledChanged, toggleTranscribe_, &QAction::setEnabled);
    refreshUpdateItem();
    connect(&model_.services().updates(), &UpdateService::availableChanged, this, &MenuBarExtra::refreshUpdateItem);
    connect(&model_.services().updates(), &UpdateService::phaseChanged, this, &MenuBarExtra::refreshUpdateItem);

    tray_.setIcon(capsuleIcon());
    tray_.setToolTip(QStringLiteral("Lumeva"));
    tray_.setContextMenu(&menu_);
    // Panels that give a left click to the app rather than opening the menu.
    connect(&tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) menu_.popup(QCursor::pos());
    });
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray_.show();
    } else {
        qCInfo(lcApp) << "no system tray: the Lumeva menu is not shown";
    }
}

MenuBarExtra::~MenuBarExtra() { tray_.setContextMenu(nullptr); }

QAction* MenuBarExtra::addItem(const QString& title, const QKeySequence& shortcut, std::function<void()> action)
{
    QAction* item = menu_.addAction(title);
    // Shortcuts are hints here: the tray's menu has no keyboard focus until it is open.
    item->setShortcut(shortcut);
    item->setShortcutVisibleInContextMenu(true);
    connect(item, &QAction::triggered, this, std::move(action));
    return item;
}

void MenuBarExtra::refreshUpdateItem()
{
    const UpdateService& updates = model_.services().updates();
    const bool idle = updates.phase() == UpdateService::Phase::idle;
    update_->setVisible(updates.available().has_value());
    update_->setEnabled(idle);
    if (updates.available()) {
        update_->setText(idle ? QStringLiteral("Relaunch to Update (v%1)").arg(updates.available()->version)
                              : QStringLiteral("Updating\u2026"));
    }
}

QIcon MenuBarExtra::capsuleIcon()
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // An upright capsule, half as wide as it is tall, with a thin dark rim so that it
        // reads on light and dark panels alike.
        const double height = size * 0.82;
        const double width = height * 0.5;
        const QRectF capsule((size - width) / 2, (size - height) / 2, width, height);
        QPainterPath path;
        path.addRoundedRect(capsule, width / 2, width / 2);
        painter.setPen(QPen(QColor(0, 0, 0, 140), std::max(1.0, size / 24.0)));
        painter.setBrush(QColor(245, 245, 247));
        painter.drawPath(path);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
