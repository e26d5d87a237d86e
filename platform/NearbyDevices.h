#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A phone or computer paired with this one, in reach now.
struct NearbyDevice {
    QString id;
    QString name;
    friend bool operator==(const NearbyDevice&, const NearbyDevice&) = default;
};

// The paired devices in reach that files can be sent to, as the desktop's device link knows
// them, followed as they come and go and as the link itself starts and stops. On the GUI
// thread.
class NearbyDevices : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Paired and reachable, by name; empty while the link does not run.
    virtual QList<NearbyDevice> devices() const = 0;

    // Hands `files` (local file URLs) to the device `id`. `done` runs once while `context`
    // lives: with nothing when the link took the files, or with its reason for refusing them.
    using ShareDone = std::function<void(const std::optional<QString>& failure)>;
    virtual void share(const QString& id, const QList<QUrl>& files, QObject* context, ShareDone done) = 0;

    // Starts following the links, when they were made to start later; nothing otherwise.
    virtual void follow() {}

    // The desktop's device links on the session bus: KDE Connect's daemon, or GSConnect. They
    // ask nothing of the bus until follow(): the app follows them from its start, after the
    // island's first frame.
    static std::unique_ptr<NearbyDevices> create();

signals:
    // devices() changed.
    void devicesChanged();
};
