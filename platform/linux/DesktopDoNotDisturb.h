#pragma once

#include "platform/DoNotDisturbSource.h"

#include <QByteArray>
#include <QDBusConnection>

#include <functional>
#include <memory>

// DoNotDisturbSource::create()'s choice on `sessionBus`, for the desktop `currentDesktop` names
// (as in $XDG_CURRENT_DESKTOP).
std::unique_ptr<DoNotDisturbSource> desktopDoNotDisturb(const QDBusConnection& sessionBus,
                                                        const QByteArray& currentDesktop);

// A source chosen when it is first used: asking the notification server whether it offers the
// switch is a round trip on the bus, which the app's start need not wait for. Until then it is
// off and unavailable, as no source is; afterwards it is the chosen source.
class DeferredDoNotDisturbSource final : public DoNotDisturbSource {
    Q_OBJECT
public:
    using Choose = std::function<std::unique_ptr<DoNotDisturbSource>()>;
    explicit DeferredDoNotDisturbSource(Choose choose, QObject* parent = nullptr);
    ~DeferredDoNotDisturbSource() override;

    bool isAvailable() const override { return chosen_ && chosen_->isAvailable(); }
    bool watch() override;
    void unwatch() override;
    bool isOn() const override { return chosen_ && chosen_->isOn(); }

private:
    Choose choose_;
    std::unique_ptr<DoNotDisturbSource> chosen_;
};
