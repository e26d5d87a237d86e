#include "calendar/CalendarService.h"
#include "calendar/CalendarFileStore.h"
#include "calendar/CalendarServerSnapshot.h"
#include "platform/CalendarServer.h"
#include "foundation/Scheduler.h"
#include "foundation/Publish.h"

#include <QCoreApplication>

#include <algorithm>
#include <utility>

namespace {

template <typename Predicate>
std::optional<CalendarEventItem> firstWhere(const QList<CalendarEventItem>& events, Predicate predicate)
{
    const auto found = std::find_if(events.begin(), events.end(), predicate);
    if (found == events.end()) return std::nullopt;
    return *found;
}

}  // namespace

CalendarService::CalendarService(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
    , files_(std::make_unique<CalendarSnapshot>())
{
}

void CalendarService::attachStore(CalendarFileStore* store)
{
    if (store_) {
        store_->onSnapshot = nullptr;
        store_->onFilesChanged = nullptr;
    }
    store_ = store;
    answered_ = false;
    if (!store_) return;
    store_->onSnapshot = [this](const CalendarSnapshot& snapshot) { apply(snapshot); };
    store_->onFilesChanged = [this] { refresh(); };
}

void CalendarService::attachServer(CalendarServer* server)
{
    if (server_) disconnect(server_, nullptr, this, nullptr);
    server_ = server;
    answered_ = false;
    if (server_) connect(server_, &CalendarServer::changed, this, &CalendarService::serverChanged);
}

void CalendarService::refresh()
{
    if (!store_ && !server_) {
        setEvents(events_);
        return;
    }
    // The window runs from half an hour ago to two calendar days later, in local time.
    const QDateTime from = scheduler_.clock().wallNow().toLocalTime().addSecs(-qint64(kWindowLookBack));
    QDateTime to = from.addDays(kWindowDays);
    if (!to.isValid()) to = from;
    windowFrom_ = from;
    windowTo_ = to;
    if (server_) server_->follow(from, to);
    if (!store_) {
        publishMerged();
        return;
    }
    // The calendars the server serves are not read from their files as well.
    served_ = servedCalendarIDs();
    store_->refresh({from, to, excludedCalendarIDs_ + served_});
}

CalendarService::~CalendarService()
{
    attachStore(nullptr);
    attachServer(nullptr);
}

void CalendarService::requestAccess()
{
    if (!store_ && !server_) return;
    accessRequested_ = true;
    refresh();
}

QSet<QString> CalendarService::servedCalendarIDs() const
{
    QSet<QString> ids;
    if (server_)
        for (const ServerCalendar& calendar : server_->calendars()) ids.insert(calendar.id);
    return ids;
}

void CalendarService::serverChanged()
{
    // Calendars the server took on or let go are read from their files, or no longer, from now on.
    if (store_ && servedCalendarIDs() != served_) refresh();
    publishMerged();
}

void CalendarService::setFollowsClock(bool follows)
{
    followsClock_ = follows;
    armWindowBoundary();
}

// The window [now - look-back, that + two days) changes what it holds only where its start passes
// an event's end or its end passes an event's start; between those moments nothing is read.
void CalendarService::armWindowBoundary()
{
    windowBoundary_.cancel();
    if (!followsClock_ || (!store_ && !server_) || !windowFrom_.isValid()) return;
    // Moments up to the last refresh are in the window already.
    const QDateTime refreshed = windowFrom_.addSecs(qint64(kWindowLookBack));
    const QDateTime now = scheduler_.clock().wallNow();
    QDateTime next = std::max(now, refreshed).addSecs(qint64(kLongestWindowWait));
    const auto enters = [&](const QDateTime& start) {
        return start.toLocalTime().addDays(-kWindowDays).addSecs(qint64(kWindowLookBack));
    };
    const auto consider = [&](const QDateTime& edge) {
        if (edge.isValid() && edge > refreshed && edge < next) next = edge;
    };
    const auto considerEvent = [&](const QDateTime& start, const QDateTime& end) {
        consider(start >= windowTo_ ? enters(start) : end.addSecs(qint64(kWindowLookBack)));
    };
    for (const CalendarEventItem& event : files_->events) considerEvent(event.startDate, event.endDate);
    if (files_->nextStart.isValid()) consider(enters(files_->nextStart));
    if (server_ && server_->state() == CalendarServer::State::ready) {
        for (const ServerCalendar& calendar : server_->calendars()) {
            if (excludedCalendarIDs_.contains(calendar.id)) continue;
            for (const ServerCalendarEvent& event : calendar.events) considerEvent(event.start, event.end);
        }
    }
    next = std::max(next, refreshed.addSecs(qint64(kShortestWindowWait)));
    // A moment past the boundary, so that the window reads the new side of it.
    windowBoundary_ =
        scheduler_.after(double(std::max<qint64>(0, now.msecsTo(next))) / 1000 + 0.001, [this] { refresh(); });
}

void CalendarService::apply(const CalendarSnapshot& snapshot)
{
    *files_ = snapshot;
    publishMerged();
}

void CalendarService::publishMerged()
{
    const bool serverAnswers = server_ && server_->state() == CalendarServer::State::ready;
    CalendarSnapshot server;
    if (serverAnswers) server = serverSnapshot(server_->calendars(), windowFrom_, windowTo_, excludedCalendarIDs_);
    // A server that answers is access to the calendars, even while it holds none.
    server.anyReadable = serverAnswers;
    const CalendarSnapshot snapshot = mergedSnapshot(*files_, server);

    // A request is answered once neither source is still on its way.
    const bool waiting =
        (store_ && store_->isReading()) || (server_ && server_->state() == CalendarServer::State::connecting);
    const bool askedForAccess = accessRequested_ && !waiting;
    if (askedForAccess) accessRequested_ = false;
    const bool firstAnswer = !waiting && !answered_;
    if (!waiting) answered_ = true;
    const CalendarAuthorization authorization =
        snapshot.anyReadable ? CalendarAuthorization::fullAccess : CalendarAuthorization::notDetermined;
    if (firstAnswer && authorization == authorization_) {
        // The same status, now an answer.
        emit authorizationStatusChanged(authorization_);
    } else {
        setAuthorizationStatus(authorization);
    }
    setAvailableCalendars(hasFullAccess() ? snapshot.calendars : QList<CalendarChoice>{});
    setEvents(hasFullAccess() ? snapshot.events : QList<CalendarEventItem>{});
    armWindowBoundary();
    if (askedForAccess && !snapshot.anyReadable) {
        setErrorMessage(QCoreApplication::translate(
            "CalendarService", "No calendar was found. Add an iCalendar file or folder in the Calendar settings."));
        emit settingsWanted();
    }
}

void CalendarService::setEvents(const QList<CalendarEventItem>& events)
{
    publish(this, events_, events, &CalendarService::eventsChanged);
}

void CalendarService::setAuthorizationStatus(CalendarAuthorization status)
{
    publish(this, authorization_, status, &CalendarService::authorizationStatusChanged);
}

void CalendarService::setErrorMessage(const std::optional<QString>& message)
{
    publish(this, errorMessage_, message, &CalendarService::errorMessageChanged);
}

void CalendarService::setAvailableCalendars(const QList<CalendarChoice>& calendars)
{
    publish(this, availableCalendars_, calendars, &CalendarService::availableCalendarsChanged);
}

std::optional<CalendarEventItem> CalendarService::imminentMeeting(const QDateTime& now) const
{
    return firstWhere(events_, [&](const CalendarEventItem& event) {
        return (event.meetingURL || event.hasAttendees) && event.endDate > now &&
               now.msecsTo(event.startDate) <= kImminentLead * 1000;
    });
}

std::optional<CalendarEventItem> CalendarService::nextUpcoming(const QDateTime& now) const
{
    return firstWhere(events_, [&](const CalendarEventItem& event) { return event.endDate > now; });
}
