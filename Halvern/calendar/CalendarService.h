#pragma once

#include "calendar/CalendarEventItem.h"

#include <QList>
#include <QObject>
#include <QSet>

#include <optional>

class Scheduler;

// The user's timed events from half an hour ago to two days ahead, with their meeting
// links, and the calendars they come from. The calendar backend is not built yet: nothing
// is read, and a backend (or a test) publishes the values.
class CalendarService final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<CalendarEventItem> events READ events NOTIFY eventsChanged)
    Q_PROPERTY(CalendarAuthorization authorizationStatus READ authorizationStatus NOTIFY authorizationStatusChanged)
    Q_PROPERTY(std::optional<QString> errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(QList<CalendarChoice> availableCalendars READ availableCalendars NOTIFY availableCalendarsChanged)

public:
    static constexpr double kImminentLead = 900;  // seconds before the start

    explicit CalendarService(Scheduler& scheduler, QObject* parent = nullptr);

    // At most 8 events, in start order.
    QList<CalendarEventItem> events() const { return events_; }
    void setEvents(const QList<CalendarEventItem>& events);
    CalendarAuthorization authorizationStatus() const { return authorization_; }
    void setAuthorizationStatus(CalendarAuthorization status);
    // Only full access allows events.
    bool hasFullAccess() const { return authorization_ == CalendarAuthorization::fullAccess; }
    // Why the last access request failed.
    std::optional<QString> errorMessage() const { return errorMessage_; }
    void setErrorMessage(const std::optional<QString>& message);
    QList<CalendarChoice> availableCalendars() const { return availableCalendars_; }
    void setAvailableCalendars(const QList<CalendarChoice>& calendars);

    // Calendars left out of `events`; assigning does not refresh.
    QSet<QString> excludedCalendarIDs() const { return excludedCalendarIDs_; }
    void setExcludedCalendarIDs(const QSet<QString>& ids) { excludedCalendarIDs_ = ids; }

    // Re-reads access, calendars and events and publishes them; there is no calendar source
    // yet, so it publishes what it holds.
    void refresh() { setEvents(events_); }
    // Asks for full access; there is no one to ask yet.
    void requestAccess() {}

    // The first event that has a meeting link or attendees, has not ended and starts at
    // most 900 s after `now` (a running meeting counts).
    std::optional<CalendarEventItem> imminentMeeting(const QDateTime& now) const;
    // The first event that has not ended.
    std::optional<CalendarEventItem> nextUpcoming(const QDateTime& now) const;

signals:
    void eventsChanged(const QList<CalendarEventItem>& events);
    void authorizationStatusChanged(CalendarAuthorization status);
    void errorMessageChanged(const std::optional<QString>& message);
    void availableCalendarsChanged(const QList<CalendarChoice>& calendars);

private:
    Scheduler& scheduler_;  // for the store-change refresh of the backend
    QList<CalendarEventItem> events_;
    CalendarAuthorization authorization_ = CalendarAuthorization::notDetermined;
    std::optional<QString> errorMessage_;
    QList<CalendarChoice> availableCalendars_;
    QSet<QString> excludedCalendarIDs_;
};
