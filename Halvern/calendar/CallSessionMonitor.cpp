#include "calendar/CallSessionMonitor.h"

#include "calendar/CallTexts.h"
#include "calendar/CallWindows.h"
#include "foundation/Publish.h"
#include "platform/AccessibleApps.h"
#include "platform/WindowKeystrokes.h"
#include "platform/WindowList.h"

#include <QPointer>

#include <algorithm>

namespace {

using ControlKind = CallSessionMonitor::ControlKind;
using ProviderKind = CallSessionMonitor::Provider::Kind;
using Afterwards = WindowKeystrokes::Afterwards;

// A control as the call application's own keyboard shortcut.
struct CallShortcut {
    Keystroke key;
    Afterwards afterwards;
    // Zoom rebuilds its meeting window once the shortcut went.
    bool rebuilds = false;
};

// The shortcut each provider's window takes for a control; none for what it takes no key for.
std::optional<CallShortcut> shortcutFor(ProviderKind provider, ControlKind kind)
{
    if (provider == ProviderKind::zoom) {
        switch (kind) {
        case ControlKind::mic: return CallShortcut{Keystroke::altPlus('a'), Afterwards::restorePrevious};
        case ControlKind::camera: return CallShortcut{Keystroke::altPlus('v'), Afterwards::restorePrevious};
        // Share opens Zoom's picker and leave its confirmation: Zoom stays in front for the answer.
        case ControlKind::share: return CallShortcut{Keystroke::altPlus('s'), Afterwards::leaveTargetInFront, true};
        case ControlKind::leave: return CallShortcut{Keystroke::altPlus('q'), Afterwards::leaveTargetInFront, true};
        }
        return std::nullopt;
    }
    // Meet's tab takes no shortcut to present or to leave.
    switch (kind) {
    case ControlKind::mic: return CallShortcut{Keystroke::controlPlus('d'), Afterwards::restorePrevious};
    case ControlKind::camera: return CallShortcut{Keystroke::controlPlus('e'), Afterwards::restorePrevious};
    case ControlKind::share:
    case ControlKind::leave: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

CallSessionMonitor::CallSessionMonitor(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
{
}

void CallSessionMonitor::setWindowList(WindowList* windows)
{
    if (windows_) disconnect(windows_, nullptr, this, nullptr);
    windows_ = windows;
    if (windows_) connect(windows_, &WindowList::windowsChanged, this, &CallSessionMonitor::poll);
}

void CallSessionMonitor::microphoneUseChanged() { poll(); }

void CallSessionMonitor::start()
{
    if (running_) return;
    running_ = true;
    poll();
}

void CallSessionMonitor::stop()
{
    running_ = false;
    pollTimer_.cancel();
    verifyTask_.cancel();
    dropControl();
    zoomRebuildingUntil_.reset();
    meetWindow_.reset();
    meetPage_.reset();
    meetProcess_.reset();
    meetTab_ = {};
    notACall_.reset();
    forgetZoom();
    pageShowedCall_ = false;
    missedPolls_ = unreadablePolls_ = pageMisses_ = 0;
    if (!active_) return;
    setActive(std::nullopt);
    emit sessionChanged();
}

void CallSessionMonitor::setActive(const std::optional<Session>& session)
{
    publish(this, active_, session, &CallSessionMonitor::activeChanged);
}

void CallSessionMonitor::poll()
{
    if (!running_ || demoFrozen_) return;
    if (!active_) {
        if (windows_ && callWindows::zoomMeetingWindow(windows_->windows())) {
            pollZoom();
        } else {
            detectMeet();
        }
    } else if (active_->provider.kind == Provider::Kind::zoom) {
        pollZoom();
    } else {
        pollMeet();
    }
    schedulePoll();
}

void CallSessionMonitor::schedulePoll()
{
    // Window and microphone changes bring the first look; the timer only follows a running call.
    if (!active_ || !running_) {
        pollTimer_.cancel();
    } else if (!pollTimer_.isActive()) {
        pollTimer_ = scheduler_.every(kPollSeconds, [this] { poll(); });
    }
}

CallSessionMonitor::Session CallSessionMonitor::current(const Provider& provider) const
{
    if (active_) return *active_;
    Session session;
    session.provider = provider;
    session.startedAt = scheduler_.clock().wallNow();
    return session;
}

void CallSessionMonitor::pollZoom()
{
    const QList<ListedWindow> windows = windows_ ? windows_->windows() : QList<ListedWindow>();
    if (!callWindows::zoomRuns(windows)) {
        // Zoom is gone: its session ends at once; a Meet session is not Zoom's.
        if (active_ && active_->provider.kind == Provider::Kind::zoom) endSession();
        return;
    }
    if (const std::optional<ListedWindow> meeting = callWindows::zoomMeetingWindow(windows)) {
        missedPolls_ = 0;
        Session session = current(Provider::zoom());
        if (!session.title && calendarTitle) session.title = calendarTitle();
        commit(session);
        if (meeting->identity.processID > 0) {
            if (zoomProcess_ != meeting->identity.processID) forgetZoom();
            zoomProcess_ = meeting->identity.processID;
            readZoomWindow(meeting->title.value_or(QString()));
        }
        return;
    }
    if (!active_) return;
    // Zoom is rebuilding its windows after a share or leave: a missing one is no miss.
    if (zoomRebuilding()) return;
    if (++missedPolls_ > kZoomMissesTolerated) endSession();
}

void CallSessionMonitor::detectMeet()
{
    if (micHot && !micHot()) return;
    // A call is known by its tab's address, which only the browser's tree tells.
    if (!apps_ || !apps_->isAvailable() || detectReadInFlight_) return;
    const QList<ListedWindow> windows = windows_ ? windows_->windows() : QList<ListedWindow>();
    // A browser window titled as Meet is the one worth reading; its address decides.
    std::optional<callWindows::MeetWindow> meet;
    for (const ListedWindow& window : windows) {
        meet = callWindows::meetWindow(window);
        if (meet && notACall_ && notACall_->first == window.id && notACall_->second == window.title) meet.reset();
        if (meet) break;
    }
    if (!meet) return;
    detectReadInFlight_ = true;
    const callWindows::MeetWindow candidate = *meet;
    apps_->readFrontWindow({candidate.window.identity.processID, candidate.window.title.value_or(QString()), true},
                           this, [this, candidate](const AccessibleRead& read) {
                               detectReadInFlight_ = false;
                               if (!running_ || demoFrozen_ || active_) return;
                               startMeet(candidate, read);
                           });
}

void CallSessionMonitor::startMeet(const callWindows::MeetWindow& candidate, const AccessibleRead& read)
{
    const std::optional<MeetTab> tab = read.ok() ? MeetTab::inFront(*read.window) : std::nullopt;
    // A call left through its page keeps its address: that tab is no call until it shows
    // another address.
    if (tab && leftCall_ && *leftCall_ == std::pair(tab->key, tab->callCode)) {
        notACall_ = {candidate.window.id, candidate.window.title};
        return;
    }
    if (!tab) {
        // A window that could not be read is read again at the next change.
        if (read.ok()) notACall_ = {candidate.window.id, candidate.window.title};
        return;
    }
    leftCall_.reset();
    notACall_.reset();
    meetWindow_ = candidate.window.id;
    meetPageTitle_ = candidate.pageTitle;
    meetProcess_ = candidate.window.identity.processID;
    meetTab_ = *tab;
    Session session = current(Provider::googleMeet(candidate.bundleID));
    if (calendarTitle) session.title = calendarTitle();
    if (!session.title) session.title = callText::cleanMeetTitle(candidate.pageTitle);
    commit(session);
    applyMeetPage(read);
    schedulePoll();
}

void CallSessionMonitor::readMeetPage()
{
    if (!apps_ || !apps_->isAvailable() || !meetWindow_ || !meetProcess_ || pageReadInFlight_) return;
    const QList<ListedWindow> windows = windows_ ? windows_->windows() : QList<ListedWindow>();
    const auto window = std::find_if(windows.cbegin(), windows.cend(),
                                     [&](const ListedWindow& listed) { return listed.id == *meetWindow_; });
    if (window == windows.cend()) return;
    pageReadInFlight_ = true;
    const std::uint32_t target = *meetWindow_;
    apps_->readFrontWindow({*meetProcess_, window->title.value_or(QString()), true}, this,
                           [this, target](const AccessibleRead& read) {
                               pageReadInFlight_ = false;
                               // The session ended or moved to another window meanwhile.
                               if (!active_ || meetWindow_ != target) return;
                               applyMeetRead(read);
                           });
}

void CallSessionMonitor::applyMeetRead(const AccessibleRead& read)
{
    if (!read.ok()) {
        // No answer: the call may run on, heard on the microphone, for a bounded while.
        ++unreadablePolls_;
        if ((unreadablePolls_ >= kUnreadableBeforeMicCheck && micHot && !micHot()) ||
            unreadablePolls_ > kUnreadableTolerated) {
            endSession();
            return;
        }
        meetPage_.reset();
        Session session = *active_;
        session.pageControls = false;
        if (!controlInFlight_) commit(session);
        return;
    }
    unreadablePolls_ = 0;
    switch (MeetTab::place(*read.window, meetTab_.key)) {
    case MeetTab::Place::gone:
        // The call's tab closed.
        if (++missedPolls_ > kMeetMissesTolerated) endSession();
        return;
    case MeetTab::Place::behind: {
        // Another tab in front: the call runs on behind it, its page out of reach until it is
        // in front again.
        missedPolls_ = 0;
        meetPage_.reset();
        Session session = *active_;
        session.pageControls = false;
        if (!controlInFlight_) commit(session);
        return;
    }
    case MeetTab::Place::inFront: break;
    }
    missedPolls_ = 0;
    const std::optional<MeetTab> tab = MeetTab::inFront(*read.window);
    if (!tab || tab->callCode != meetTab_.callCode) {
        // The tab went to another address: it left the call.
        endSession();
        return;
    }
    applyMeetPage(read);
}

void CallSessionMonitor::applyMeetPage(const AccessibleRead& read)
{
    Session session = *active_;
    const std::optional<MeetPage> page = read.ok() ? std::optional(MeetPage::from(*read.window)) : std::nullopt;
    if (!page || !page->inCall()) {
        meetPage_.reset();
        session.pageControls = false;
        // A page that showed the call and shows it no more has left it.
        if (page && pageShowedCall_ && ++pageMisses_ > kPageMissesTolerated) {
            leftCall_ = std::pair(meetTab_.key, meetTab_.callCode);
            endSession();
            return;
        }
        if (!controlInFlight_) commit(session);
        return;
    }
    pageMisses_ = 0;
    pageShowedCall_ = true;
    meetPage_ = page;
    session.pageControls = true;
    session.micMuted = page->micMuted;
    session.cameraOn = page->cameraOn;
    session.sharing = page->sharing;
    session.participants = page->participants;
    // While a press is on its way the flipped state stands; the looks after it read the page again.
    if (!controlInFlight_) commit(session);
}

bool CallSessionMonitor::pressOnPage(ControlKind kind)
{
    if (!apps_ || !meetPage_ || !meetPage_->inCall()) return false;
    std::optional<MeetPage::Control> target;
    switch (kind) {
    case ControlKind::mic: target = meetPage_->mic; break;
    case ControlKind::camera: target = meetPage_->camera; break;
    case ControlKind::share: target = active_->sharing == true ? meetPage_->stopPresenting : meetPage_->present; break;
    case ControlKind::leave: target = meetPage_->leave; break;
    }
    if (!target) return false;
    controlInFlight_ = true;
    Session flipped = *active_;
    flipKnownState(flipped, kind);
    commit(flipped);
    const std::uint64_t serial = ++controlSerial_;
    const QPointer<CallSessionMonitor> self(this);
    apps_->perform(target->ref, target->action, this, [self, kind, serial](bool pressed) {
        if (self && self->controlSerial_ == serial) self->controlDone(kind, pressed);
    });
    return true;
}

void CallSessionMonitor::forgetZoom()
{
    confirmLeaveTask_.cancel();
    zoomRead_.reset();
    zoomReadHoldsWindows_ = false;
    zoomProcess_.reset();
}

std::optional<ZoomControls> CallSessionMonitor::zoomControls() const
{
    if (!zoomRead_) return std::nullopt;
    return ZoomControls::inCall(ZoomControls::windowsOf(*zoomRead_, zoomReadHoldsWindows_));
}

void CallSessionMonitor::readZoomWindow(const QString& title)
{
    if (!apps_ || !apps_->isAvailable() || !zoomProcess_ || zoomReadInFlight_) return;
    zoomReadInFlight_ = true;
    const qint64 process = *zoomProcess_;
    apps_->readFrontWindow({process, title, false}, this, [this, process](const AccessibleRead& read) {
        zoomReadInFlight_ = false;
        // The session ended or Zoom restarted meanwhile.
        if (!active_ || active_->provider.kind != ProviderKind::zoom || zoomProcess_ != process) return;
        zoomRead_ = read.ok() ? read.window : std::nullopt;
        zoomReadHoldsWindows_ = false;
        applyZoomControls();
    });
}

void CallSessionMonitor::applyZoomControls()
{
    Session session = *active_;
    const std::optional<ZoomControls> controls = zoomControls();
    session.pageControls = controls.has_value();
    if (controls) {
        session.micMuted = callText::mutedState(ZoomControls::description(controls->audio));
        session.cameraOn =
            controls->video ? callText::cameraOn(ZoomControls::description(controls->video)) : std::nullopt;
        session.sharing = ZoomControls::description(controls->stopShare).has_value();
        if (const std::optional<std::int64_t> count =
                callText::participantCount(ZoomControls::description(controls->participants)))
            session.participants = count;
    }
    // While a press is on its way the flipped state stands; the looks after it read the window again.
    if (!controlInFlight_) commit(session);
}

bool CallSessionMonitor::pressInZoom(ControlKind kind)
{
    const std::optional<ZoomControls> controls = zoomControls();
    if (!apps_ || !controls) return false;
    std::optional<ZoomControls::Button> target;
    switch (kind) {
    case ControlKind::mic: target = controls->audio; break;
    case ControlKind::camera: target = controls->video; break;
    case ControlKind::share: target = controls->stopShare ? controls->stopShare : controls->share; break;
    case ControlKind::leave: target = controls->end; break;
    }
    // A button that offers no action cannot be pressed.
    if (!target || !target->action) return false;
    const std::uint64_t serial = ++controlSerial_;
    const QPointer<CallSessionMonitor> self(this);
    apps_->perform(target->ref, *target->action, this, [self, kind, serial](bool pressed) {
        if (!self || self->controlSerial_ != serial) return;
        self->controlDone(kind, pressed);
        if (pressed && kind == ControlKind::leave) self->confirmZoomLeave(0);
    });
    controlInFlight_ = true;
    Session flipped = *active_;
    flipKnownState(flipped, kind);
    commit(flipped);
    return true;
}

void CallSessionMonitor::confirmZoomLeave(std::size_t attempt)
{
    if (!apps_ || !zoomProcess_ || attempt >= kVerifySeconds.size()) return;
    // Zoom brings its confirmation up in a window of its own, a moment after End: every window
    // is read, on the looks that follow, until its "Leave meeting" is pressed.
    confirmLeaveTask_ = scheduler_.after(kVerifySeconds[attempt], [this, attempt] {
        if (!apps_ || !zoomProcess_) return;
        const qint64 process = *zoomProcess_;
        apps_->readFrontWindow({process, QString(), false, true}, this,
                               [this, process, attempt](const AccessibleRead& read) {
                                   if (zoomProcess_ != process) return;
                                   if (read.ok()) {
                                       zoomRead_ = read.window;
                                       zoomReadHoldsWindows_ = true;
                                       const std::optional<ZoomControls::Button> leave =
                                           ZoomControls::endConfirmation(ZoomControls::windowsOf(*zoomRead_, true));
                                       // The first window with the button decides: one that cannot be pressed is
                                       // tried again on the next look.
                                       if (leave && leave->action) {
                                           apps_->perform(leave->ref, *leave->action, this, {});
                                           return;
                                       }
                                   }
                                   confirmZoomLeave(attempt + 1);
                               });
    });
}

void CallSessionMonitor::pollMeet()
{
    if (!meetWindow_) return;
    const QList<ListedWindow> windows = windows_ ? windows_->windows() : QList<ListedWindow>();
    if (!callWindows::browserRuns(windows, active_->provider.bundleID)) {
        endSession();
        return;
    }
    const auto window = std::find_if(windows.cbegin(), windows.cend(),
                                     [&](const ListedWindow& listed) { return listed.id == *meetWindow_; });
    if (window == windows.cend()) {
        // The call's window closed: no tab holds the call.
        unreadablePolls_ = 0;
        if (++missedPolls_ > kMeetMissesTolerated) endSession();
        return;
    }
    // Whatever the window's title, its tabs tell where the call is.
    readMeetPage();
}

void CallSessionMonitor::commit(const Session& session)
{
    if (active_ == session) return;
    setActive(session);
    emit sessionChanged();
}

void CallSessionMonitor::endSession()
{
    if (!active_) return;
    dropControl();
    zoomRebuildingUntil_.reset();
    meetWindow_.reset();
    meetPage_.reset();
    meetProcess_.reset();
    meetTab_ = {};
    forgetZoom();
    pageShowedCall_ = false;
    missedPolls_ = unreadablePolls_ = pageMisses_ = 0;
    setActive(std::nullopt);
    emit sessionChanged();
}

bool CallSessionMonitor::canControl(const Provider& provider, ControlKind kind)
{
    return shortcutFor(provider.kind, kind).has_value();
}

bool CallSessionMonitor::canControl(const Session& session, ControlKind kind)
{
    return canControl(session.provider, kind) ||
           (session.provider.kind == ProviderKind::googleMeet && session.pageControls);
}

void CallSessionMonitor::control(ControlKind kind)
{
    if (!active_ || controlInFlight_) return;
    // A Meet page or Zoom's window read through the accessibility bus is pressed where the user
    // would press it; the shortcuts are the way when it cannot be read.
    if (active_->provider.kind == ProviderKind::googleMeet && pressOnPage(kind)) return;
    if (active_->provider.kind == ProviderKind::zoom && pressInZoom(kind)) return;
    const std::optional<CallShortcut> shortcut = shortcutFor(active_->provider.kind, kind);
    if (!shortcut) return;
    // A Meet session this monitor did not detect (the demo's) has no call window to reach.
    if (active_->provider.kind == ProviderKind::googleMeet && !meetWindow_) return;
    const std::optional<std::uint32_t> window = controlWindow();
    if (!window || !keystrokes_) {
        flagFailure(*active_, kind);
        scheduleVerify();
        return;
    }
    controlInFlight_ = true;
    Session flipped = *active_;
    flipKnownState(flipped, kind);
    commit(flipped);
    const std::uint64_t serial = ++controlSerial_;
    const QPointer<CallSessionMonitor> self(this);
    keystrokes_->send(
        *window, {shortcut->key}, shortcut->afterwards,
        // The window may have closed or turned to another page while it came to the front.
        [self, target = *window] { return self && self->isControlWindow(target); },
        [self, kind, serial](bool sent) {
            if (self && self->controlSerial_ == serial) self->controlDone(kind, sent);
        });
}

void CallSessionMonitor::controlDone(ControlKind kind, bool sent)
{
    controlInFlight_ = false;
    if (!active_) return;
    if (sent) {
        if (const std::optional<CallShortcut> shortcut = shortcutFor(active_->provider.kind, kind);
            shortcut && shortcut->rebuilds) {
            zoomRebuildingUntil_ = scheduler_.now() + kZoomRebuildingSeconds;
        }
    } else {
        // The flip is undone and the failure published in one change.
        Session restored = *active_;
        flipKnownState(restored, kind);
        flagFailure(restored, kind);
    }
    scheduleVerify();
}

std::optional<std::uint32_t> CallSessionMonitor::controlWindow() const
{
    if (!active_ || !windows_) return std::nullopt;
    if (active_->provider.kind == ProviderKind::zoom) {
        const std::optional<ListedWindow> meeting = callWindows::zoomMeetingWindow(windows_->windows());
        return meeting ? std::optional(meeting->id) : std::nullopt;
    }
    return meetWindow_ && isControlWindow(*meetWindow_) ? meetWindow_ : std::nullopt;
}

bool CallSessionMonitor::isControlWindow(std::uint32_t window) const
{
    if (!active_ || !windows_) return false;
    const QList<ListedWindow> windows = windows_->windows();
    const auto listed = std::find_if(windows.cbegin(), windows.cend(),
                                     [&](const ListedWindow& candidate) { return candidate.id == window; });
    if (listed == windows.cend()) return false;
    if (active_->provider.kind == ProviderKind::zoom) return callWindows::isZoomMeetingWindow(*listed);
    const std::optional<callWindows::MeetWindow> meet = callWindows::meetWindow(*listed);
    return meetWindow_ == window && meet && meet->bundleID == active_->provider.bundleID &&
           meet->pageTitle == meetPageTitle_;
}

void CallSessionMonitor::flipKnownState(Session& session, ControlKind kind)
{
    std::optional<bool>& state = kind == ControlKind::mic ? session.micMuted : session.cameraOn;
    if ((kind == ControlKind::mic || kind == ControlKind::camera) && state) state = !*state;
}

void CallSessionMonitor::flagFailure(Session session, ControlKind kind)
{
    session.failure = ControlFailure{kind, ++failureNonce_};
    commit(session);
}

void CallSessionMonitor::scheduleVerify(std::size_t step)
{
    if (step >= kVerifySeconds.size()) return;
    verifyTask_ = scheduler_.after(kVerifySeconds[step], [this, step] {
        poll();
        scheduleVerify(step + 1);
    });
}

void CallSessionMonitor::dropControl()
{
    ++controlSerial_;
    if (controlInFlight_ && keystrokes_) keystrokes_->cancel();
    controlInFlight_ = false;
}

bool CallSessionMonitor::zoomRebuilding() const
{
    return zoomRebuildingUntil_ && scheduler_.now() < *zoomRebuildingUntil_;
}
