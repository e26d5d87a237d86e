#include "app/MenuBarExtra.h"

#include "app/AppLog.h"
#include "core/AppModel.h"
#include "platform/PanelTray.h"
#include "shell/island/IslandMenuActions.h"

#include <QCursor>
#include <QPainter>
#include <QPainterPath>
#include <QSystemTrayIcon>

bool MenuBarExtra::qtTrayAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

MenuBarExtra::MenuBarExtra(AppModel& model, std::unique_ptr<PanelTray> tray, TrayCheck takesIcons, QObject* parent)
    : QObject(parent)
    , model_(model)
    , tray_(std::move(tray))
    , takesIcons_(std::move(takesIcons))
{
    IslandMenu::addRows(menu_, appMenuRows(model_.services().keysHeard()), model_.settings(),
                        model_.services().updates(), islandMenuActions(model_), false);
    if (!tray_) {
        followTray(false);
        return;
    }
    connect(tray_.get(), &PanelTray::presentChanged, this, &MenuBarExtra::followTray);
    followTray(tray_->isPresent());
}

MenuBarExtra::~MenuBarExtra()
{
    if (icon_) icon_->setContextMenu(nullptr);
}

bool MenuBarExtra::isShown() const { return icon_ && icon_->isVisible(); }

void MenuBarExtra::followTray(bool present)
{
    if (!present) {
        if (icon_) qCInfo(lcApp) << "the panel's tray went: the island's menu carries the commands";
        icon_.reset();
    } else if (!icon_) {
        if (takesIcons_ && takesIcons_()) {
            icon_ = std::make_unique<QSystemTrayIcon>(capsuleIcon());
            icon_->setToolTip(QStringLiteral("Lumeva"));
            icon_->setContextMenu(&menu_);
            // Panels that give a left click to the app rather than opening the menu.
            connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger) menu_.popup(QCursor::pos());
            });
            icon_->show();
        } else {
            qCInfo(lcApp) << "the panel's tray takes no icons: the island's menu carries the commands";
        }
    }
    model_.setHasPanelMenu(isShown());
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
