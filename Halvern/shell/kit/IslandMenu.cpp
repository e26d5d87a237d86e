#include "shell/kit/IslandMenu.h"

#include "core/AppModel.h"
#include "shell/kit/DarkMenu.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/SymbolIcon.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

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

DarkMenu* create(const std::vector<IslandMenuRow>& rows, AppModel& model, QWidget* parent)
{
    auto* menu = new DarkMenu(parent);
    AppModel* target = &model;
    for (const IslandMenuRow& row : rows) {
        if (row.action == IslandMenuRow::Action::divider) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(icon(row.symbol, menu->palette()), row.title);
        switch (row.action) {
        case IslandMenuRow::Action::select:
            QObject::connect(action, &QAction::triggered, target,
                             [target, activity = row.activity] { target->select(activity); });
            break;
        case IslandMenuRow::Action::collapse:
            QObject::connect(action, &QAction::triggered, target, [target] { target->closeExpanded(); });
            break;
        case IslandMenuRow::Action::openSettings:
            QObject::connect(action, &QAction::triggered, target, [target] {
                if (target->openSettings) target->openSettings(std::nullopt);
            });
            break;
        case IslandMenuRow::Action::quit:
            QObject::connect(action, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
            break;
        case IslandMenuRow::Action::divider: break;
        }
    }
    return menu;
}

}  // namespace IslandMenu
