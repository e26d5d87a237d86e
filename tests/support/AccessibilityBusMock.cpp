#include "support/AccessibilityBusMock.h"

#include "support/DBusMock.h"

#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include <QTest>
#include <QUuid>

namespace {

constexpr auto kService = "org.a11y.Bus";
constexpr auto kPath = "/org/a11y/bus";
constexpr auto kInterface = "org.a11y.Status";
constexpr auto kMockInterface = "org.freedesktop.DBus.Mock";
constexpr auto kProperties = "org.freedesktop.DBus.Properties";

}  // namespace

AccessibilityBusMock::AccessibilityBusMock(const QString& address)
    : connectionName_(QStringLiteral("a11y-controller-") + QUuid::createUuid().toString(QUuid::Id128))
{
    controller_ = QDBusConnection::connectToBus(address, connectionName_);
    if (!controller_.isConnected()) {
        error_ = QStringLiteral("no connection to the bus");
        return;
    }
    const DBusMockStart started = startDBusMock(mock_, address, kService, {kService, kPath, kInterface}, controller_);
    if (!started.ok()) {
        missing_ = started.missing;
        error_ = started.error;
        return;
    }
    if (!call(kMockInterface, "AddProperty",
              {QString::fromLatin1(kInterface), QStringLiteral("IsEnabled"), QVariant::fromValue(QDBusVariant(false))}))
        error_ = QStringLiteral("IsEnabled could not be added");
}

AccessibilityBusMock::~AccessibilityBusMock()
{
    stop();
    controller_ = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(connectionName_);
}

bool AccessibilityBusMock::call(const char* interface, const char* method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, interface, method);
    message.setArguments(arguments);
    return controller_.call(message).type() != QDBusMessage::ErrorMessage;
}

bool AccessibilityBusMock::setEnabled(bool enabled)
{
    return call(
        kProperties, "Set",
        {QString::fromLatin1(kInterface), QStringLiteral("IsEnabled"), QVariant::fromValue(QDBusVariant(enabled))});
}

bool AccessibilityBusMock::announce(const QVariant& value)
{
    return call(kMockInterface, "EmitSignal",
                {QString::fromLatin1(kProperties), QStringLiteral("PropertiesChanged"), QStringLiteral("sa{sv}as"),
                 QVariantList{QString::fromLatin1(kInterface),
                              QVariant::fromValue(QVariantMap{{QStringLiteral("IsEnabled"), value}}), QStringList()}});
}

void AccessibilityBusMock::stop() { stopDBusMock(mock_); }

QDBusMessage AccessibilityBusMock::changedSignal(const QVariant& value)
{
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kProperties, "PropertiesChanged");
    signal << QString::fromLatin1(kInterface) << QVariant::fromValue(QVariantMap{{QStringLiteral("IsEnabled"), value}})
           << QStringList();
    return signal;
}
