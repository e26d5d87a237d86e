#include "calendar/CallSessionMonitor.h"

#include "calendar/CallTexts.h"
#include "calendar/CallWindows.h"
#include "foundation/Publish.h"
#include "platform/WindowList.h"

#include <algorithm>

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
    meetWindow_.reset();
    missedPolls_ = unreadablePolls_ = 0;
    if (!active_) return;
    setActive(std::nullopt);
    if (onChange) onChange();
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
    if (callWindows::zoomMeetingWindow(windows)) {
        missedPolls_ = 0;
        Session session = current(Provider::zoom());
        if (!session.title && calendarTitle) session.title = calendarTitle();
        commit(session);
        return;
    }
    if (!active_) return;
    if (++missedPolls_ > kZoomMissesTolerated) endSession();
}

void CallSessionMonitor::detectMeet()
{
    if (micHot && !micHot()) return;
    const std::optional<callWindows::MeetWindow> meet =
        windows_ ? callWindows::firstMeetWindow(windows_->windows()) : std::nullopt;
    if (!meet) return;
    meetWindow_ = meet->window.id;
    meetPageTitle_ = meet->pageTitle;
    Session session = current(Provider::googleMeet(meet->bundleID));
    if (calendarTitle) session.title = calendarTitle();
    if (!session.title) session.title = callText::cleanMeetTitle(meet->pageTitle);
    commit(session);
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
    const std::optional<callWindows::MeetWindow> meet = callWindows::meetWindow(*window);
    if (meet && meet->pageTitle == meetPageTitle_) {
        missedPolls_ = unreadablePolls_ = 0;
        return;
    }
    // The window shows another tab or page: the call may still run behind it, heard on the
    // microphone.
    ++unreadablePolls_;
    if (unreadablePolls_ >= kUnreadableBeforeMicCheck && micHot && !micHot()) {
        endSession();
    } else if (unreadablePolls_ > kUnreadableTolerated) {
        endSession();
    }
}

void CallSessionMonitor::commit(const Session& session)
{
    if (active_ == session) return;
    setActive(session);
    if (onChange) onChange();
}

void CallSessionMonitor::endSession()
{
    if (!active_) return;
    meetWindow_.reset();
    missedPolls_ = unreadablePolls_ = 0;
    setActive(std::nullopt);
    if (onChange) onChange();
}
