#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QString>
#include <QVariant>

// The desktop's accessibility bus switch (org.a11y.Bus, IsEnabled false at start) as
// python3-dbusmock plays it on the bus at `address`, driven through a controller connection of
// its own.
class AccessibilityBusMock final {
public:
    explicit AccessibilityBusMock(const QString& address);
    ~AccessibilityBusMock();
    AccessibilityBusMock(const AccessibilityBusMock&) = delete;
    AccessibilityBusMock& operator=(const AccessibilityBusMock&) = delete;

    // Why the mock does not run; empty once it owns its name with the property added.
    QString error() const { return error_; }
    // dbusmock itself is missing: the test is to be skipped, not failed.
    bool isMissing() const { return missing_; }

    // Sets IsEnabled as the desktop would, with its PropertiesChanged; false on an error reply.
    bool setEnabled(bool enabled);
    // The owner announcing IsEnabled with any value, of any type.
    bool announce(const QVariant& value);
    // A blocking call on the mock object; false on an error reply.
    bool call(const char* interface, const char* method, const QVariantList& arguments);
    // Ends the mock: its name loses its owner.
    void stop();

    // A PropertiesChanged of IsEnabled, for anyone to send.
    static QDBusMessage changedSignal(const QVariant& value);

private:
    QString connectionName_;
    QDBusConnection controller_{QString()};
    QProcess mock_;
    QString error_;
    bool missing_ = false;
};
