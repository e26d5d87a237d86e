#pragma once

#include "platform/PanelTray.h"

class StatusNotifierTray;

// The panel's tray by either protocol: the status-notifier watcher with its host, or, while no
// watcher runs at all, an XEmbed tray. A watcher waiting for its host is not passed over for an
// XEmbed tray: such a tray is often its own bridge, and the watcher's host is on its way.
class DesktopTrays final : public PanelTray {
    Q_OBJECT
public:
    // `xembed` may be null (no X11 display).
    DesktopTrays(std::unique_ptr<StatusNotifierTray> statusNotifiers, std::unique_ptr<PanelTray> xembed,
                 QObject* parent = nullptr);
    ~DesktopTrays() override;

    bool isPresent() const override { return present_; }

private:
    void update();

    std::unique_ptr<StatusNotifierTray> statusNotifiers_;
    std::unique_ptr<PanelTray> xembed_;
    bool present_ = false;
};
