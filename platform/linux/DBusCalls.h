#pragma once

#include "platform/TypedValue.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QMap>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

class QObject;

// What the D-Bus layers share in talking to other programs' services: values taken only when
// they have the expected type (TypedValue.h), and calls that never start a service that is not
// running.
namespace dbus {

// A Properties.Get of `property` of `interface` on `service`'s object `path`.
QDBusMessage propertyGet(const QString& service, const QString& path, const QString& interface,
                         const QString& property);
// The value a Properties.Get answered; none for an error or an answer of another shape.
std::optional<QVariant> propertyValue(const QDBusMessage& reply);

// An object's interfaces with their properties, and an object manager's tree of such objects by
// path, as GetManagedObjects answers.
using ObjectInterfaces = QMap<QString, QVariantMap>;
using ManagedObjects = QHash<QString, ObjectInterfaces>;
// GetManagedObjects' answer, a{oa{sa{sv}}}; none for anything else.
std::optional<ManagedObjects> managedObjects(const QDBusMessage& reply);

// Whether an error reply only says the service does not run (its name has no owner).
bool isNotRunning(const QDBusMessage& reply);

// Sends `call` without starting its service; `done` gets the reply, an error included, while
// `context` lives. `timeoutMs` -1 is the bus's own time-out.
void callWithoutStarting(QDBusConnection bus, QObject* context, QDBusMessage call,
                         std::function<void(const QDBusMessage&)> done, int timeoutMs = -1);

}  // namespace dbus
