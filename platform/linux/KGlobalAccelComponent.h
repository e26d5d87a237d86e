#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <optional>

// The app's component in KDE's global shortcut service (org.kde.kglobalaccel, which KWin hosts
// in a Plasma session and which reads the keys typed into every window, Wayland's included):
// actions registered under the component's name, the keys given to each, and their presses and
// releases, heard from the service's component objects. Keys are Qt key codes with the modifiers
// OR'ed in. The service keeps an action's keys after the app is gone, so the owner lets them go
// (release()) when it no longer wants them. All on the GUI thread.
class KGlobalAccelComponent final : public QObject {
    Q_OBJECT
public:
    static const QString service;

    // A press or release as the service signals it: which component's action.
    struct Event {
        QString component;
        QString action;
        bool operator==(const Event&) const = default;
    };
    // The arguments of a globalShortcutPressed or globalShortcutReleased signal: the component's
    // and the action's unique names, then a timestamp; none for anything else.
    static std::optional<Event> event(const QVariantList& arguments);

    // Whether the service runs on `bus`; asking never starts it.
    static bool isRunning(const QDBusConnection& bus);

    // The component `name` (shown to the user as `friendlyName`) on `bus`.
    KGlobalAccelComponent(QDBusConnection bus, QString name, QString friendlyName, QObject* parent = nullptr);
    // The app's own component: its application name, shown as its display name.
    explicit KGlobalAccelComponent(QDBusConnection bus, QObject* parent = nullptr);

    const QString& name() const { return name_; }

    // Registers `action` and gives it `keys`, replacing what the user or an earlier run set;
    // returns the keys the service gave it: a key another component holds is left out (empty
    // when the service does not answer in time).
    QList<int> setKeys(const QString& action, const QList<int>& keys);
    // The action's keys go back to the program in front; the service keeps them for the
    // component.
    void release(const QString& action);

signals:
    // One of this component's actions: its keys went down (again for each auto-repeat) or up.
    void pressed(const QString& action);
    void released(const QString& action);
    // An action of another component was pressed.
    void pressedElsewhere();

private slots:
    void hearPress(const QDBusMessage& message);
    void hearRelease(const QDBusMessage& message);

private:
    QDBusMessage call(const QString& method, const QVariantList& arguments);
    QStringList actionId(const QString& action) const;

    QDBusConnection bus_;
    QString name_;
    QString friendlyName_;
};
