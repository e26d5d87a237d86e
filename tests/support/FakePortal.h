#pragma once

#include "support/PrivateSessionBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QList>
#include <QObject>

#include <array>
#include <memory>
#include <optional>

// The portal's colour value as it travels over D-Bus: a "(ddd)" structure.
QVariant portalRgb(double red, double green, double blue);

// The desktop portal's settings, as far as the accent and the animation switch go: a current
// colour, optionally none (the desktop sets no accent), the switch, optionally unset, and
// optionally only the old Read method.
class FakePortal final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    std::optional<std::array<double, 3>> accent;
    std::optional<bool> animations;
    bool readOneMissing = false;
    // While set, ReadOne answers are held back until releaseAnswers().
    bool holdAnswers = false;
    int reads = 0;

    void releaseAnswers();

public slots:
    QDBusVariant ReadOne(const QString& group, const QString& key);
    // The old method wraps the value in one more variant.
    QDBusVariant Read(const QString& group, const QString& key);

private:
    QDBusVariant answer(const QString& group, const QString& key);

    struct HeldAnswer {
        QDBusConnection connection;
        QDBusMessage reply;
    };
    QList<HeldAnswer> held_;
};

// The fake portal serving on the process's private session bus from a connection of its own.
class PortalOnPrivateBus final {
public:
    PortalOnPrivateBus();
    ~PortalOnPrivateBus();

    // Why there is no bus to test with; empty when there is.
    QString skipReason() const { return skipReason_; }
    // Sends the portal's SettingChanged signal for an appearance setting, or one of `group`.
    bool emitSettingChanged(const QString& key, const QVariant& value);
    bool emitSettingChanged(const QString& group, const QString& key, const QVariant& value);

    FakePortal portal;

private:
    PrivateSessionBus& bus_ = processSessionBus();
    QString skipReason_;
    std::unique_ptr<QDBusConnection> service_;
};

// Runs the event loop until `done` holds, for at most five seconds.
template <typename Done>
bool waitUntil(Done done)
{
    const QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}
