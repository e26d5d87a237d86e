#pragma once

#include "calendarreader/CalendarColor.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <array>
#include <iterator>
#include <optional>
#include <utility>

// One timed event of the coming days, identified by `id`.
struct CalendarEventItem {
    QString id;
    QString title;
    QDateTime startDate;
    QDateTime endDate;  // never before the start
    QString calendarName;
    ColorComponents colorComponents{};
    std::optional<QUrl> meetingURL;  // the online meeting's link, when one was found
    bool hasAttendees = false;       // an invitation with other people
    QString calendarID{};            // the calendar it comes from (`CalendarChoice::id`)

    // Has a link, starts at most 120 s after `now` (or has started) and has not ended.
    bool isJoinable(const QDateTime& now) const;
    // The whole seconds until the start (0 once started) as minutes and seconds, "12:05";
    // minutes are not capped.
    QString countdownToStart(const QDateTime& now) const;

    bool operator==(const CalendarEventItem&) const = default;
};

// One of the user's event calendars, as the settings list it.
struct CalendarChoice {
    QString id;
    QString title;
    QString sourceTitle;  // the account, or "Other"
    ColorComponents colorComponents{};

    bool operator==(const CalendarChoice&) const = default;
};

// The colour of a calendar that gives none.
inline constexpr ColorComponents kDefaultCalendarColor{0.22, 0.9, 0.78, 1.0};
// The title of an event that has none.
QString untitledEventTitle();
// The account of a calendar that belongs to none.
QString otherCalendarsAccount();
// The order the settings list calendars in: by account, then title.
bool listsBefore(const CalendarChoice& a, const CalendarChoice& b);

// How far the app may read the user's calendars; only full access allows events.
enum class CalendarAuthorization { notDetermined, restricted, denied, fullAccess, writeOnly };

// The `limit` soonest of the events offered to it, in start order; of those that start together,
// the first offered first. It holds `limit` at most, so that a series of thousands costs no more
// than the events shown: only those are made into items.
template <typename Event>
class SoonestEvents {
public:
    explicit SoonestEvents(qsizetype limit)
        : limit_(limit)
    {
    }

    void offer(const QDateTime& start, Event event)
    {
        if (limit_ <= 0 || (kept_.size() == limit_ && !(start < kept_.back().first))) return;
        auto at = kept_.end();
        while (at != kept_.begin() && start < std::prev(at)->first) --at;
        kept_.insert(at, {start, std::move(event)});
        if (kept_.size() > limit_) kept_.removeLast();
    }

    // The events kept, soonest first.
    QList<Event> events() const
    {
        QList<Event> events;
        events.reserve(kept_.size());
        for (const auto& [start, event] : kept_) events.append(event);
        return events;
    }

private:
    qsizetype limit_;
    QList<std::pair<QDateTime, Event>> kept_;
};
