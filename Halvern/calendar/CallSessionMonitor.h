#pragma once

#include "calendar/CallWindows.h"
#include "calendar/MeetPage.h"
#include "calendar/ZoomControls.h"
#include "foundation/Scheduler.h"
#include "platform/AccessibleApps.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class WindowKeystrokes;
class WindowList;

// Notices a video call the user takes part in (a Zoom meeting or a Google Meet call in a
// browser tab), publishes it as `active` and offers its controls. Zoom's calls are read from
// the desktop's window list: a Zoom window titled as a meeting. A Meet call is a tab of a
// supported browser at a call's address (Meet's host and a meeting code), read from the
// browser's accessibility tree while a microphone is in use, and followed by the tab's identity
// while other tabs are in front, until the tab closes or leaves the call. Without a call nothing
// is polled: changes of the window list and of the microphone's use run a look; during a call
// one runs every 2 s.
//
// The controls are the call application's own keyboard shortcuts, typed into the call's window
// once the window manager has brought it to the front: Zoom takes all four, Meet's tab the
// microphone and camera ones only. Every action is followed by looks 0.25 s, 0.9 s and 2 s
// apart; one that could not be carried out is published as a new `Session.failure`.
class CallSessionMonitor final : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<CallSessionMonitor::Session> active READ active NOTIFY activeChanged)

public:
    // Where the call runs.
    struct Provider {
        enum class Kind { googleMeet, zoom };
        Kind kind = Kind::zoom;
        QString bundleID;  // the browser, for googleMeet

        static Provider googleMeet(QString browserBundleID) { return {Kind::googleMeet, std::move(browserBundleID)}; }
        static Provider zoom() { return {Kind::zoom, {}}; }

        bool operator==(const Provider& other) const
        {
            return kind == other.kind && (kind == Kind::zoom || bundleID == other.bundleID);
        }
    };

    // The in-call control an action failed on.
    enum class ControlKind { mic, camera, share, leave };

    // A failed control action; the nonce makes every failure a new value.
    struct ControlFailure {
        ControlKind kind = ControlKind::mic;
        std::int64_t nonce = 0;

        bool operator==(const ControlFailure&) const = default;
    };

    // The running call. Absent fields are unknown.
    struct Session {
        Provider provider;
        std::optional<QString> title;  // never a bare meeting code
        QDateTime startedAt;           // when the monitor first saw the call
        std::optional<bool> micMuted;
        std::optional<bool> cameraOn;
        std::optional<bool> sharing;
        std::optional<std::int64_t> participants;
        std::optional<ControlFailure> failure;  // the latest, kept until the session ends
        // The call's own buttons can be pressed: a Meet page or Zoom's meeting window read
        // through the accessibility bus.
        bool pageControls = false;

        bool operator==(const Session&) const = default;
    };

    explicit CallSessionMonitor(Scheduler& scheduler, QObject* parent = nullptr);

    // A calendar meeting's title for a session without one.
    std::function<std::optional<QString>()> calendarTitle;
    // Whether some microphone is in use on the machine.
    std::function<bool()> micHot;

    // The windows the calls are read from; none finds no call. Set before start().
    void setWindowList(WindowList* windows);
    // Tells the monitor that some microphone started or stopped being used.
    void microphoneUseChanged();

    // Looks once; nothing while running.
    void start();
    // Clears the session, with `sessionChanged` when there was one.
    void stop();
    bool isRunning() const { return running_; }

    std::optional<Session> active() const { return active_; }
    // Publishes on every assignment; the monitor's own changes emit `sessionChanged` as well.
    void setActive(const std::optional<Session>& session);

    // Set by the demo tour with its preview session: while frozen nothing is polled.
    bool demoFrozen() const { return demoFrozen_; }
    void setDemoFrozen(bool frozen) { demoFrozen_ = frozen; }

    // Where the controls' shortcuts are typed; none given, every control fails. Set before start().
    void setKeystrokes(WindowKeystrokes* keystrokes) { keystrokes_ = keystrokes; }

    // The call's controls. Without a session, while a shortcut is still on its way, or for a
    // control the provider does not take here, each does nothing.
    void toggleMute() { control(ControlKind::mic); }
    void toggleCamera() { control(ControlKind::camera); }
    void toggleShare() { control(ControlKind::share); }
    void leave() { control(ControlKind::leave); }
    // Whether the provider's call takes the control from here; the others are drawn inert.
    static bool canControl(const Provider& provider, ControlKind kind);
    // The same for a running session: a Meet page whose buttons can be pressed takes them all.
    static bool canControl(const Session& session, ControlKind kind);

    // Where a Meet call's page and Zoom's meeting window are read and their buttons pressed
    // (the programs' windows on the accessibility bus); none given, or none reachable, the
    // calls take their keyboard shortcuts only and their state stays unknown. Set before start().
    void setAccessibleApps(AccessibleApps* apps) { apps_ = apps; }
    // A control's shortcut is on its way to the call.
    bool controlInFlight() const { return controlInFlight_; }

    // Consecutive page reads that may show no call before it counts as ended.
    static constexpr int kPageMissesTolerated = 1;
    // Consecutive looks that may miss a call before it counts as ended.
    static constexpr int kZoomMissesTolerated = 2;
    static constexpr int kMeetMissesTolerated = 1;
    // Looks at a Meet window retitled away from its call before the idle microphone is asked,
    // and before the session ends regardless.
    static constexpr int kUnreadableBeforeMicCheck = 2;
    static constexpr int kUnreadableTolerated = 14;
    static constexpr double kPollSeconds = 2;
    // The looks after a control, each counted from the one before.
    static constexpr std::array<double, 3> kVerifySeconds = {0.25, 0.9, 2.0};
    // After a Zoom share or leave, missing meeting windows mean Zoom is rebuilding them.
    static constexpr double kZoomRebuildingSeconds = 6;

signals:
    // After the monitor itself changed `active`.
    void sessionChanged();
    void activeChanged(const std::optional<CallSessionMonitor::Session>& session);

private:
    void poll();
    void pollZoom();
    void pollMeet();
    void detectMeet();
    void schedulePoll();
    void commit(const Session& session);
    void endSession();
    // The session to update, or a new one of `provider` starting now.
    Session current(const Provider& provider) const;

    // Starts a Meet session when the read window's tab in front is at a call's address.
    void startMeet(const callWindows::MeetWindow& candidate, const AccessibleRead& read);
    // Reads the Meet call's window (one read at a time) and publishes what it shows: where the
    // call's tab is, and while in front, its page.
    void readMeetPage();
    void applyMeetRead(const AccessibleRead& read);
    void applyMeetPage(const AccessibleRead& read);
    // Presses the page's own button for `kind`; false when the page offers none.
    bool pressOnPage(ControlKind kind);
    // Reads Zoom's meeting window (one read at a time) and publishes what its buttons show.
    void readZoomWindow(const QString& title);
    void applyZoomControls();
    // Presses Zoom's own button for `kind`; false when its window offers none.
    bool pressInZoom(ControlKind kind);
    // After End: presses "Leave meeting" in the confirmation Zoom then shows.
    void confirmZoomLeave(std::size_t attempt);
    // Forgets Zoom's window and process.
    void forgetZoom();
    // The meeting's controls in Zoom's windows as last read; none without a read or a call.
    std::optional<ZoomControls> zoomControls() const;

    void control(ControlKind kind);
    void controlDone(ControlKind kind, bool sent);
    // The window the session's shortcuts go to: Zoom's meeting window, or Meet's call window
    // while still titled as the call; none when it is gone.
    std::optional<std::uint32_t> controlWindow() const;
    bool isControlWindow(std::uint32_t window) const;
    // Flips the session's known microphone or camera state; an unknown one stays unknown.
    static void flipKnownState(Session& session, ControlKind kind);
    // Publishes `session` (the running one, maybe amended) with a failure of `kind` under a new
    // nonce, so that every failure is a change.
    void flagFailure(Session session, ControlKind kind);
    // Restarts the series of looks that follows a control.
    void scheduleVerify(std::size_t step = 0);
    // Drops a shortcut on its way; its answer is not waited for.
    void dropControl();
    bool zoomRebuilding() const;

    Scheduler& scheduler_;  // for the poll, the re-polls and the leave sequence
    WindowList* windows_ = nullptr;
    WindowKeystrokes* keystrokes_ = nullptr;
    TaskHandle pollTimer_;
    TaskHandle verifyTask_;
    // Set from a control's start until its shortcut went or failed; one control at a time.
    bool controlInFlight_ = false;
    // Tells a shortcut's answer from the answer of one dropped meanwhile.
    std::uint64_t controlSerial_ = 0;
    std::int64_t failureNonce_ = 0;
    std::optional<double> zoomRebuildingUntil_;  // continuous clock
    // The Meet call's window and its page title as detected; the call is that window so titled.
    std::optional<std::uint32_t> meetWindow_;
    QString meetPageTitle_;
    std::optional<qint64> meetProcess_;
    AccessibleApps* apps_ = nullptr;
    // The call's page as last read, while it showed the call.
    std::optional<MeetPage> meetPage_;
    bool pageReadInFlight_ = false;
    bool pageShowedCall_ = false;  // some read of this session's page showed the call
    // The call's tab, as detected.
    MeetTab meetTab_;
    // The tab (its key) and the call (its code) whose page showed the call ended.
    std::optional<std::pair<QString, QString>> leftCall_;
    // A window titled as Meet whose tab in front was no call, with that title: not read again.
    std::optional<std::pair<std::uint32_t, std::optional<QString>>> notACall_;
    bool detectReadInFlight_ = false;
    // Zoom's windows as last read: its meeting window, or after End an element holding them all.
    std::optional<AccessibleNode> zoomRead_;
    bool zoomReadHoldsWindows_ = false;
    std::optional<qint64> zoomProcess_;
    bool zoomReadInFlight_ = false;
    TaskHandle confirmLeaveTask_;
    int pageMisses_ = 0;
    int missedPolls_ = 0;
    int unreadablePolls_ = 0;
    bool running_ = false;
    bool demoFrozen_ = false;
    std::optional<Session> active_;
};
