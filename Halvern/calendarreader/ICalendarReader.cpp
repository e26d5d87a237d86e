#include "calendarreader/ICalendarReader.h"

#include <QCryptographicHash>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QTimeZone>

extern "C" {
#include <libical/ical.h>
}

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

// libical keeps its zone cache and error state in globals.
QMutex& libicalLock()
{
    static QMutex lock;
    return lock;
}

struct ComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
struct IteratorFree {
    void operator()(icalrecur_iterator* iterator) const { icalrecur_iterator_free(iterator); }
};

QString text(const char* value) { return value ? QString::fromUtf8(value) : QString(); }

// The zone a time property names with TZID: the file's own VTIMEZONE, else the system's
// zone of that name; none for UTC and floating times, or a name nobody knows.
const icaltimezone* zoneOf(icalcomponent* calendar, icalproperty* property)
{
    icalparameter* tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    if (!tzid) return nullptr;
    const char* name = icalparameter_get_tzid(tzid);
    if (!name || !*name) return nullptr;
    if (icaltimezone* own = icalcomponent_get_timezone(calendar, name)) return own;
    return icaltimezone_get_builtin_timezone(name);
}

bool isUsable(const icaltimetype& time) { return !icaltime_is_null_time(time) && icaltime_is_valid_time(time); }

// The instant a wall time in `zone` stands for; floating times are local time.
QDateTime instantOf(const icaltimetype& time, const icaltimezone* zone)
{
    if (icaltime_is_utc(time))
        return QDateTime(QDate(time.year, time.month, time.day), QTime(time.hour, time.minute, time.second), Qt::UTC);
    if (zone) return QDateTime::fromSecsSinceEpoch(icaltime_as_timet_with_zone(time, zone), Qt::UTC);
    return QDateTime(QDate(time.year, time.month, time.day), QTime(time.hour, time.minute, time.second));
}

// One VEVENT's timing: its first start, how long it lasts and the zone of its wall times.
struct Timing {
    icaltimetype start;
    const icaltimezone* zone = nullptr;
    qint64 seconds = 0;
};

std::optional<Timing> timingOf(icalcomponent* calendar, icalcomponent* event)
{
    icalproperty* startProperty = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    if (!startProperty) return std::nullopt;
    Timing timing;
    timing.start = icalproperty_get_dtstart(startProperty);
    if (!isUsable(timing.start) || icaltime_is_date(timing.start)) return std::nullopt;  // all-day events are left out
    timing.zone = icaltime_is_utc(timing.start) ? icaltimezone_get_utc_timezone() : zoneOf(calendar, startProperty);
    const QDateTime start = instantOf(timing.start, timing.zone);
    if (icalproperty* endProperty = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
        const icaltimetype end = icalproperty_get_dtend(endProperty);
        if (isUsable(end) && !icaltime_is_date(end))
            timing.seconds = start.secsTo(instantOf(end, zoneOf(calendar, endProperty)));
    } else if (icalproperty* duration = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
        timing.seconds = icaldurationtype_as_int(icalproperty_get_duration(duration));
    }
    timing.seconds = std::max<qint64>(timing.seconds, 0);
    return timing;
}

// The instant a RECURRENCE-ID, EXDATE or RDATE names, in its own zone.
template <typename Getter>
QDateTime instantOfProperty(icalcomponent* calendar, icalproperty* property, Getter get)
{
    const icaltimetype time = get(property);
    if (!isUsable(time)) return {};
    return instantOf(time, zoneOf(calendar, property));
}

struct Reading {
    icalcomponent* calendar = nullptr;
    QDateTime from;
    QDateTime to;
    ICalendarBudget& budget;
    qint64 fileSteps = ICalendarReader::kMaxStepsPerFile;
    // Occurrences written on their own, by UID: their master leaves them out.
    QHash<QString, QSet<qint64>> replaced;
    ICalendarContent content;

    // One repeat step, where the file's and the reading's work allow it.
    bool step()
    {
        if (content.cutShort) return false;
        if (fileSteps <= 0 || budget.steps <= 0 || (budget.cancelled && budget.cancelled->load())) {
            content.cutShort = true;
            return false;
        }
        --fileSteps;
        --budget.steps;
        return true;
    }
    // Whether an occurrence starting at `start` could still be kept among the earliest.
    bool keeps(const QDateTime& start) const
    {
        return !content.completeBefore.isValid() || start <= content.completeBefore;
    }
};

// Keeps the kMaxOccurrences that start first (among equal starts, the file's first), and marks
// where the list stops being complete.
void keepEarliest(Reading& reading)
{
    QList<ICalendarOccurrence>& list = reading.content.occurrences;
    constexpr qsizetype most = ICalendarReader::kMaxOccurrences;
    if (list.size() <= most) return;
    std::vector<qint64> starts;
    starts.reserve(size_t(list.size()));
    for (const ICalendarOccurrence& o : std::as_const(list)) starts.push_back(o.start.toMSecsSinceEpoch());
    std::nth_element(starts.begin(), starts.begin() + (most - 1), starts.end());
    const qint64 last = starts[size_t(most - 1)];
    qsizetype ties = most - std::count_if(starts.begin(), starts.end(), [last](qint64 s) { return s < last; });
    QList<ICalendarOccurrence> kept;
    kept.reserve(most);
    for (ICalendarOccurrence& o : list) {
        const qint64 start = o.start.toMSecsSinceEpoch();
        if (start < last || (start == last && ties-- > 0)) kept.append(std::move(o));
    }
    list = std::move(kept);
    reading.content.completeBefore = QDateTime::fromMSecsSinceEpoch(last, Qt::UTC);
}

void append(Reading& reading, ICalendarOccurrence occurrence)
{
    reading.content.occurrences.append(std::move(occurrence));
    // Trimmed in batches, so that the sorting costs little for each occurrence.
    if (reading.content.occurrences.size() >= 2 * ICalendarReader::kMaxOccurrences) keepEarliest(reading);
}

// The event's UID, or for one longer than kMaxUidLength a digest of it: each occurrence's id
// holds the UID, and a file could give one of megabytes to an event of hundreds of occurrences.
QString uidOf(icalcomponent* event)
{
    const char* uid = icalcomponent_get_uid(event);
    if (!uid || std::strlen(uid) <= size_t(ICalendarReader::kMaxUidLength)) return text(uid);
    return QStringLiteral("sha256:") +
           QString::fromLatin1(QCryptographicHash::hash(QByteArrayView(uid), QCryptographicHash::Sha256).toHex());
}

// An event's texts, read once: its occurrences share them.
ICalendarOccurrence textsOf(icalcomponent* event)
{
    ICalendarOccurrence texts;
    texts.summary = text(icalcomponent_get_summary(event)).trimmed();
    if (icalproperty* url = icalcomponent_get_first_property(event, ICAL_URL_PROPERTY))
        texts.url = text(icalproperty_get_url(url));
    texts.location = text(icalcomponent_get_location(event));
    texts.description = text(icalcomponent_get_description(event));
    texts.hasAttendees = icalcomponent_get_first_property(event, ICAL_ATTENDEE_PROPERTY) != nullptr;
    return texts;
}

ICalendarOccurrence occurrenceOf(const ICalendarOccurrence& texts, const QDateTime& start, qint64 seconds,
                                 const QString& id)
{
    ICalendarOccurrence occurrence = texts;
    occurrence.id = id;
    occurrence.start = start;
    occurrence.end = start.addSecs(seconds);
    return occurrence;
}

bool overlaps(const Reading& reading, const QDateTime& start, qint64 seconds)
{
    const QDateTime end = start.addSecs(seconds);
    return start < reading.to && (end > reading.from || (seconds == 0 && start >= reading.from));
}

// The wall time of `instant` in `timing`'s zone (local time for floating times), written like
// the event's first start.
icaltimetype wallTimeOf(const QDateTime& instant, const Timing& timing)
{
    icaltimetype wall = timing.start;
    if (timing.zone) {
        const icaltimetype inZone =
            icaltime_from_timet_with_zone(static_cast<time_t>(instant.toSecsSinceEpoch()), 0, timing.zone);
        wall.year = inZone.year;
        wall.month = inZone.month;
        wall.day = inZone.day;
        wall.hour = inZone.hour;
        wall.minute = inZone.minute;
        wall.second = inZone.second;
    } else {
        const QDateTime local = instant.toLocalTime();
        wall.year = local.date().year();
        wall.month = local.date().month();
        wall.day = local.date().day();
        wall.hour = local.time().hour();
        wall.minute = local.time().minute();
        wall.second = local.time().second();
    }
    return wall;
}

// An iterator over `rule` that begins shortly before `from` (by the event's length) rather than
// at the event's first start, so a series that began years ago costs what the window holds. A
// rule that counts its occurrences is walked from its first start.
icalrecur_iterator* iteratorFrom(const icalrecurrencetype& rule, const Timing& timing, const QDateTime& from)
{
    const QDateTime first = instantOf(timing.start, timing.zone);
    const QDateTime wanted = from.addSecs(-timing.seconds);
    if (rule.count > 0 || !first.isValid() || wanted <= first) return icalrecur_iterator_new(rule, timing.start);
    const icaltimetype start = wallTimeOf(wanted, timing);

    const int unit = rule.freq == ICAL_SECONDLY_RECURRENCE   ? 1
                     : rule.freq == ICAL_MINUTELY_RECURRENCE ? 60
                     : rule.freq == ICAL_HOURLY_RECURRENCE   ? 3600
                                                             : 0;
    if (unit > 0) {
        // libical's own start does not keep steps shorter than a day in line with the first
        // start: the series begins afresh at its last step before the window, which repeats as
        // the whole series does (the wall times are counted as libical counts them).
        const qint64 period = qint64(unit) * std::max<qint64>(rule.interval, 1);
        const qint64 elapsed = qint64(icaltime_as_timet(start)) - qint64(icaltime_as_timet(timing.start));
        const qint64 skipped = elapsed / period * period;
        icaltimetype aligned = timing.start;
        icaltime_adjust(&aligned, int(skipped / 86400), 0, 0, int(skipped % 86400));
        return icalrecur_iterator_new(rule, aligned);
    }
    icalrecur_iterator* iterator = icalrecur_iterator_new(rule, timing.start);
    // Where libical can't start late, the walk begins at the first start.
    if (iterator) icalrecur_iterator_set_start(iterator, start);
    return iterator;
}

void readMaster(Reading& reading, icalcomponent* event, const QString& uid)
{
    const std::optional<Timing> timing = timingOf(reading.calendar, event);
    if (!timing) return;
    const QDateTime first = instantOf(timing->start, timing->zone);
    if (!first.isValid()) return;

    // Every start the event has: its own, its rules' and its extra dates, less the excluded
    // ones and those written on their own.
    QSet<qint64> skipped = reading.replaced.value(uid);
    for (icalproperty* exdate = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); exdate;
         exdate = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY)) {
        const QDateTime excluded = instantOfProperty(reading.calendar, exdate, icalproperty_get_exdate);
        if (excluded.isValid()) skipped.insert(excluded.toSecsSinceEpoch());
    }
    QList<QDateTime> starts{first};
    const QDateTime lastUseful = reading.to;
    for (icalproperty* rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY); rule;
         rule = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
        std::unique_ptr<icalrecur_iterator, IteratorFree> iterator(
            iteratorFrom(icalproperty_get_rrule(rule), *timing, reading.from));
        if (!iterator) continue;
        // A rule is walked as far as the occurrences one event may keep.
        int inWindow = 0;
        for (int step = 0; step < ICalendarReader::kMaxRepeatSteps &&
                           inWindow < ICalendarReader::kMaxOccurrencesPerEvent && reading.step();
             ++step) {
            const icaltimetype next = icalrecur_iterator_next(iterator.get());
            if (icaltime_is_null_time(next)) break;
            const QDateTime start = instantOf(next, timing->zone);
            if (!start.isValid() || start >= lastUseful || !reading.keeps(start)) break;
            if (start.addSecs(timing->seconds) > reading.from || start >= reading.from) {
                starts.append(start);
                if (!skipped.contains(start.toSecsSinceEpoch())) ++inWindow;
            }
        }
    }
    for (icalproperty* rdate = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY); rdate;
         rdate = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
        const icaldatetimeperiodtype value = icalproperty_get_rdate(rdate);
        const icaltimetype time = icaltime_is_null_time(value.time) ? value.period.start : value.time;
        if (isUsable(time) && !icaltime_is_date(time)) starts.append(instantOf(time, zoneOf(reading.calendar, rdate)));
    }
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    const bool repeats = starts.size() > 1 || icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY) ||
                         icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY);
    int kept = 0;
    std::optional<ICalendarOccurrence> texts;
    for (const QDateTime& start : starts) {
        if (!start.isValid() || skipped.contains(start.toSecsSinceEpoch())) continue;
        if (!overlaps(reading, start, timing->seconds)) continue;
        if (++kept > ICalendarReader::kMaxOccurrencesPerEvent || !reading.keeps(start)) break;
        const QString id = uid.isEmpty() || !repeats ? uid : uid + u'#' + QString::number(start.toSecsSinceEpoch());
        if (!texts) texts = textsOf(event);
        append(reading, occurrenceOf(*texts, start, timing->seconds, id));
    }
}

void readInstance(Reading& reading, icalcomponent* event, const QString& uid, const QDateTime& recurrence)
{
    if (icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED) return;
    const std::optional<Timing> timing = timingOf(reading.calendar, event);
    if (!timing) return;
    const QDateTime start = instantOf(timing->start, timing->zone);
    if (!start.isValid() || !overlaps(reading, start, timing->seconds) || !reading.keeps(start)) return;
    const QString id = uid.isEmpty() ? uid : uid + u'#' + QString::number(recurrence.toSecsSinceEpoch());
    append(reading, occurrenceOf(textsOf(event), start, timing->seconds, id));
}

QDateTime recurrenceOf(icalcomponent* calendar, icalcomponent* event)
{
    icalproperty* property = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
    return property ? instantOfProperty(calendar, property, icalproperty_get_recurrenceid) : QDateTime();
}

void readCalendar(Reading& reading)
{
    icalcomponent* calendar = reading.calendar;
    for (icalproperty* property = icalcomponent_get_first_property(calendar, ICAL_X_PROPERTY); property;
         property = icalcomponent_get_next_property(calendar, ICAL_X_PROPERTY)) {
        const QString name = text(icalproperty_get_x_name(property)).toUpper();
        const QString value = text(icalproperty_get_value_as_string(property)).trimmed();
        if (name == u"X-WR-CALNAME" && reading.content.name.isEmpty()) reading.content.name = value;
        if (name == u"X-APPLE-CALENDAR-COLOR" && !reading.content.color)
            reading.content.color = colorComponentsFromHex(value);
    }

    // The events are listed first: zone look-ups must not disturb the calendar's walk.
    QList<icalcomponent*> events;
    for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT))
        events.append(event);
    // Instances written on their own first, so that their masters can leave them out.
    for (icalcomponent* event : events) {
        const QDateTime recurrence = recurrenceOf(calendar, event);
        if (recurrence.isValid()) reading.replaced[uidOf(event)].insert(recurrence.toSecsSinceEpoch());
    }
    for (icalcomponent* event : events) {
        if (reading.content.cutShort) break;
        const QString uid = uidOf(event);
        const QDateTime recurrence = recurrenceOf(calendar, event);
        if (recurrence.isValid())
            readInstance(reading, event, uid, recurrence);
        else if (!icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY))
            readMaster(reading, event, uid);
    }
}

// libical hands out text and times in buffers of a ring it keeps for each thread, each freed
// only once 2,500 later ones have been taken: the last ones of a read (200 KB after a calendar
// of 10,000 events) would stay held until the next. They go back when a read ends.
struct TemporaryBuffersRelease {
    TemporaryBuffersRelease() = default;
    TemporaryBuffersRelease(const TemporaryBuffersRelease&) = delete;
    TemporaryBuffersRelease& operator=(const TemporaryBuffersRelease&) = delete;
    ~TemporaryBuffersRelease() { icalmemory_free_ring(); }
};

}  // namespace

std::optional<ICalendarContent> ICalendarReader::read(const QByteArray& text, const QDateTime& from,
                                                      const QDateTime& to, ICalendarBudget* budget)
{
    ICalendarBudget alone{kMaxStepsPerFile, nullptr};
    const QMutexLocker locker(&libicalLock());
    const TemporaryBuffersRelease release;
    icalerror_set_errors_are_fatal(0);
    std::unique_ptr<icalcomponent, ComponentFree> root(icalparser_parse_string(text.constData()));
    icalerror_clear_errno();
    if (!root) return std::nullopt;

    QList<icalcomponent*> calendars;
    if (icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT) {
        calendars.append(root.get());
    } else if (icalcomponent_isa(root.get()) == ICAL_XROOT_COMPONENT) {
        for (icalcomponent* child = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT); child;
             child = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT))
            calendars.append(child);
    }
    if (calendars.isEmpty()) return std::nullopt;

    // The window is compared at every repeat step: in UTC, a comparison needs no look-up in the
    // system's zone.
    Reading reading{nullptr, from.toUTC(), to.toUTC(), budget ? *budget : alone, kMaxStepsPerFile, {}, {}};
    for (icalcomponent* calendar : calendars) {
        reading.calendar = calendar;
        reading.replaced.clear();
        readCalendar(reading);
    }
    keepEarliest(reading);
    return std::move(reading.content);
}
