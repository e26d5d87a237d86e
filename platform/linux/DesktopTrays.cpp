#include "platform/linux/DesktopTrays.h"

#include "platform/linux/StatusNotifierTray.h"

#include <QDBusConnection>

std::unique_ptr<PanelTray> PanelTray::create()
{
    return std::make_unique<DesktopTrays>(std::make_unique<StatusNotifierTray>(QDBusConnection::sessionBus()),
                                          PanelTray::createEmbedded());
}

DesktopTrays::DesktopTrays(std::unique_ptr<StatusNotifierTray> statusNotifiers, std::unique_ptr<PanelTray> xembed,
                           QObject* parent)
    : PanelTray(parent)
    , statusNotifiers_(std::move(statusNotifiers))
    , xembed_(std::move(xembed))
{
    connect(statusNotifiers_.get(), &PanelTray::presentChanged, this, &DesktopTrays::update);
    connect(statusNotifiers_.get(), &StatusNotifierTray::watcherChanged, this, &DesktopTrays::update);
    if (xembed_) connect(xembed_.get(), &PanelTray::presentChanged, this, &DesktopTrays::update);
    update();
}

DesktopTrays::~DesktopTrays() = default;

void DesktopTrays::update()
{
    const bool present =
        statusNotifiers_->isPresent() || (xembed_ && xembed_->isPresent() && !statusNotifiers_->hasWatcher());
    if (present == present_) return;
    present_ = present;
    emit presentChanged(present);
}
