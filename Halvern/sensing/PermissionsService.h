#pragma once

#include <QObject>
#include <QString>
#include <QStringView>

#include <array>
#include <map>
#include <optional>

class Scheduler;

// The privacy permissions the app needs: their state, their requests and a watch that
// re-reads them while someone looks. The desktop backend is not built yet: nothing is read
// or requested, and a backend (or a test) publishes the states.
class PermissionsService final : public QObject {
    Q_OBJECT
    Q_PROPERTY(Statuses statuses READ statuses NOTIFY statusesChanged)
    Q_PROPERTY(bool fullDiskAwaitingRelaunch READ fullDiskAwaitingRelaunch NOTIFY fullDiskAwaitingRelaunchChanged)

public:
    enum class Kind { accessibility, calendar, microphone, fullDisk, screenRecording, contacts, automation };
    // notRequested also stands for every state that is neither clearly granted nor denied.
    enum class Status { granted, denied, notRequested };
    using Statuses = std::map<Kind, Status>;

    // Every kind, in order.
    static const std::array<Kind, 7>& allKinds();
    // The case name, also the launch switch's permission name: "fullDisk".
    static QString rawValue(Kind kind);
    // Exactly the seven case names, case-sensitive; none for any other text.
    static std::optional<Kind> kindFromRaw(QStringView raw);

    explicit PermissionsService(Scheduler& scheduler, QObject* parent = nullptr);

    Statuses statuses() const { return statuses_; }
    // notRequested when the kind has not been read.
    Status status(Kind kind) const;
    // Publishes only when some entry differs, so observers hear only of real changes.
    void setStatuses(const Statuses& statuses);

    // Set once Full Disk Access was requested; it takes effect at the next launch.
    bool fullDiskAwaitingRelaunch() const { return fullDiskAwaitingRelaunch_; }
    void setFullDiskAwaitingRelaunch(bool awaiting);

    // Shows the desktop's prompt or its settings page; neither exists yet.
    void request(Kind) {}
    // Re-reads every state; nothing to read yet.
    void refresh() {}

    // Watchers share one re-read timer that runs while any is watching.
    void startWatching();
    void stopWatching();
    bool isWatching() const { return watchers_ > 0; }

signals:
    void statusesChanged(const PermissionsService::Statuses& statuses);
    void fullDiskAwaitingRelaunchChanged(bool awaiting);

private:
    Scheduler& scheduler_;  // for the 1.5 s watch and the delayed re-checks
    Statuses statuses_;
    bool fullDiskAwaitingRelaunch_ = false;
    int watchers_ = 0;
};
