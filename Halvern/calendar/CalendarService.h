#pragma once

#include "calendar/CalendarEventItem.h"
#include "foundation/Scheduler.h"

#include <QList>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class CalendarFileStore;
class CalendarServer;
struct CalendarSnapshot;

// The user's timed events from half an hour ago to two days ahead, with their meeting
// links, and the calendars they come from. With a file store attached it reads them from
// the calendar files, and with a calendar server attached it follows the server's calendars
// too (a calendar both hold is the server's); with neither nothing is read, and a test
// publishes the values.
class CalendarService final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<CalendarEventItem> events READ events NOTIFY eventsChanged)
    Q_PROPERTY(CalendarAuthorization authorizationStatus READ authorizationStatus NOTIFY authorizationStatusChanged)
    Q_PROPERTY(std::optional<QString> errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(QList<CalendarChoice> availableCalendars READ availableCalendars NOTIFY availableCalendarsChanged)

public:
    static constexpr double kImminentLead = 900;  // seconds before the start

    static constexpr double kWindowLookBack = 1800;  // seconds before now the window starts
    static constexpr int kWindowDays = 2;
    // The longest the window waits for its next boundary; as far as the files are read ahead.
    static constexpr double kLongestWindowWait = 3600;
    // The shortest: a calendar whose events start every second moves the window once a minute.
    static constexpr double kShortestWindowWait = 60;

    explicit CalendarService(Scheduler& scheduler, QObject* parent = nullptr);
    ~CalendarService() override;

    // Reads from `store` from now on, refreshing when its files change; the store outlives the
    // service.
    void attachStore(CalendarFileStore* store);
    // Follows `server`'s calendars from the next refresh on; the server outlives the service.
    void attachServer(CalendarServer* server);

    // At most 8 events, in start order.
    QList<CalendarEventItem> events() const { return events_; }
    void setEvents(const QList<CalendarEventItem>& events);
    CalendarAuthorization authorizationStatus() const { return authorization_; }
    void setAuthorizationStatus(CalendarAuthorization status);
    // Whether `authorizationStatus` is an answer: false from attaching a store or a server until
    // the first reading that neither source still waits on. Its change is reported through
    // `authorizationStatusChanged` too.
    bool authorizationKnown() const { return (!store_ && !server_) || answered_; }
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

    // Re-reads access, calendars and events and publishes them when the store has read them;
    // without a store it publishes what it holds.
    void refresh();
    // While on, the window moves with the clock: it is refreshed at its next boundary, the
    // moment an event enters it or leaves it (at least a minute and at most an hour apart), and
    // at no other time.
    void setFollowsClock(bool follows);
    // Looks for calendars again; finding none, it says so in `errorMessage` and opens the
    // settings' calendar page, where files and folders can be added.
    void requestAccess();

    // The first event that has a meeting link or attendees, has not ended and starts at
    // most 900 s after `now` (a running meeting counts).
    std::optional<CalendarEventItem> imminentMeeting(const QDateTime& now) const;
    // The first event that has not ended.
    std::optional<CalendarEventItem> nextUpcoming(const QDateTime& now) const;

signals:
    // An access request found no calendar: the settings' calendar page should open.
    void settingsWanted();
    void eventsChanged(const QList<CalendarEventItem>& events);
    void authorizationStatusChanged(CalendarAuthorization status);
    void errorMessageChanged(const std::optional<QString>& message);
    void availableCalendarsChanged(const QList<CalendarChoice>& calendars);

private:
    void apply(const CalendarSnapshot& snapshot);
    void serverChanged();
    // Publishes the files' last snapshot and the server's calendars together.
    void publishMerged();
    QSet<QString> servedCalendarIDs() const;
    void armWindowBoundary();

    Scheduler& scheduler_;  // the clock the window is taken from
    CalendarFileStore* store_ = nullptr;
    CalendarServer* server_ = nullptr;
    std::unique_ptr<CalendarSnapshot> files_;  // what the files held at their last reading
    QSet<QString> served_;                     // the server's calendars when the files were last asked for
    QDateTime windowFrom_;
    QDateTime windowTo_;
    bool accessRequested_ = false;
    bool answered_ = false;  // a reading was published that no source still waited on
    bool followsClock_ = false;
    TaskHandle windowBoundary_;
    QList<CalendarEventItem> events_;
    CalendarAuthorization authorization_ = CalendarAuthorization::notDetermined;
    std::optional<QString> errorMessage_;
    QList<CalendarChoice> availableCalendars_;
    QSet<QString> excludedCalendarIDs_;
};
