#pragma once

#include <QDBusConnection>
#include <QObject>

class QDBusMessage;
class QDBusServiceWatcher;

// The session's switch of the accessibility bus: org.a11y.Bus's org.a11y.Status.IsEnabled,
// read at once and whenever the name gets a new owner, then followed through its
// PropertiesChanged from that owner only. A value of another type than boolean is ignored; no
// owner reads as off.
class AccessibilityBusSwitch final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kService = "org.a11y.Bus";
    static constexpr const char* kPath = "/org/a11y/bus";
    static constexpr const char* kInterface = "org.a11y.Status";

    explicit AccessibilityBusSwitch(const QDBusConnection& session, QObject* parent = nullptr);
    ~AccessibilityBusSwitch() override;

    bool isEnabled() const { return enabled_; }
    // Asks the owner to turn the bus on; the new value comes through its PropertiesChanged.
    // False without a session bus.
    bool enable();

signals:
    void enabledChanged(bool enabled);

private slots:
    void propertiesChanged(const QDBusMessage& message);

private:
    void fetch();
    void setEnabled(bool enabled);

    QDBusConnection bus_;
    QDBusServiceWatcher* ownerWatcher_ = nullptr;
    // Counts the owners seen: a reply about an earlier owner is dropped.
    int generation_ = 0;
    bool enabled_ = false;
};
