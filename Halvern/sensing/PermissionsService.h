#pragma once

#include "calendar/CalendarEventItem.h"
#include "foundation/Scheduler.h"

#include <QObject>
#include <QString>
#include <QStringView>

#include <array>
#include <functional>
#include <map>
#include <optional>

class CalendarService;
class DesktopPermissions;

// The privacy permissions the app needs: their state, their requests and a watch that
// re-reads them while someone looks. The states come from the desktop (the accessibility bus,
// the sound server, the display server) and from the calendar's access; a permission the
// desktop has no prompt for is asked for on our settings window's permissions page. While
// watched, the desktop's and the calendar's change signals re-read the states: no timer runs.
class PermissionsService final : public QObject {
    Q_OBJECT
    Q_PROPERTY(Statuses statuses READ statuses NOTIFY statusesChanged)
    Q_PROPERTY(bool fullDiskAwaitingRelaunch READ fullDiskAwaitingRelaunch NOTIFY fullDiskAwaitingRelaunchChanged)

public:
    enum class Kind { accessibility, calendar, microphone, fullDisk, screenRecording, contacts, automation };
    // notRequested also stands for every state that is neither clearly granted nor denied;
    // unknown is a state still being read (the calendar's, until its sources first answer).
    enum class Status { granted, denied, notRequested, unknown };
    using Statuses = std::map<Kind, Status>;

    // Every kind, in order.
    static const std::array<Kind, 7>& allKinds();
    // The case name, also the launch switch's permission name: "fullDisk".
    static QString rawValue(Kind kind);
    // How every window names a kind: its title, its symbol and what it is for, which names the
    // notch where the island hangs from one (`notched`), else the island.
    static QString title(Kind kind);
    static QString symbol(Kind kind);
    static QString reason(Kind kind, bool notched);
    // What the user does to grant a kind on this desktop, once asking has not done it.
    static QString howToGrant(Kind kind);
    // Exactly the seven case names, case-sensitive; none for any other text.
    static std::optional<Kind> kindFromRaw(QStringView raw);

    // What the service reads and opens; each part outlives the service.
    struct Desktop {
        DesktopPermissions* permissions = nullptr;  // none: nothing of the desktop reads as allowed
        CalendarService* calendar = nullptr;        // none: calendar access reads as undecided
        // Shows our settings window at a page; none: nothing opens.
        std::function<void(const QString& page)> openSettings;
    };

    // How long the accessibility request waits for the switch before showing the page.
    static constexpr double kAccessibilityRecheckDelay = 1.0;
    // Where every permission's settings live.
    static constexpr const char16_t* kSettingsPage = u"permissions";

    // The state calendar access gives.
    static Status calendarStatus(CalendarAuthorization authorization);

    // Reads every state once, so `statuses` holds all seven kinds at once.
    PermissionsService(Scheduler& scheduler, Desktop desktop, QObject* parent = nullptr);
    // With no desktop: nothing allowed, nothing to open.
    explicit PermissionsService(Scheduler& scheduler, QObject* parent = nullptr);

    Statuses statuses() const { return statuses_; }
    // notRequested when the kind has not been read.
    Status status(Kind kind) const;
    // Publishes only when some entry differs, so observers hear only of real changes.
    void setStatuses(const Statuses& statuses);

    // Whether this desktop has such a permission at all: none keeps files, contacts or the
    // browser from the app, and without a desktop only the calendar's access is asked for.
    bool isAvailable(Kind kind) const;
    // For a kind this desktop has no permission for, what does its job here without one
    // ("Full Disk Access": the session bus); empty for the others.
    static QString standIn(Kind kind);

    // Set once Full Disk Access was requested; it takes effect at the next launch.
    bool fullDiskAwaitingRelaunch() const { return fullDiskAwaitingRelaunch_; }
    void setFullDiskAwaitingRelaunch(bool awaiting);

    // Asks for one kind where the desktop can be asked, else shows its settings page; the
    // result arrives later through `statuses`. Ends with a refresh.
    void request(Kind kind);
    // Re-reads every state; publishes only a change.
    void refresh();
    // Shows the settings page where the kind is granted.
    void openSettings(Kind kind);

    // While any watcher watches, the desktop's changes re-read the states.
    void startWatching();
    void stopWatching();
    bool isWatching() const { return watchers_ > 0; }

signals:
    void statusesChanged(const PermissionsService::Statuses& statuses);
    void fullDiskAwaitingRelaunchChanged(bool awaiting);

private:
    Statuses read() const;
    void requestAccessibility();
    void requestCalendar();
    // A change of the desktop's permissions or of the calendar's status: re-read while watched.
    // The answer to a pending calendar request is re-read by the calendar-status handler,
    // watched or not.
    void changed();

    Scheduler& scheduler_;  // for the accessibility re-check
    Desktop desktop_;
    Statuses statuses_;
    TaskHandle accessibilityRecheck_;
    // A calendar access request awaits its answer, which the next access change brings.
    bool calendarAnswerPending_ = false;
    bool fullDiskAwaitingRelaunch_ = false;
    int watchers_ = 0;
};
