#include "calendar/ServerCalendarExpander.h"
#include "calendar/CalendarFileStore.h"
#include "calendar/CalendarReaderProcess.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcServerCalendars, "com.ardwent.halvern.calendarserver")

namespace {

ServerCalendarEvent eventOf(const ICalendarOccurrence& occurrence)
{
    return {occurrence.id,  occurrence.summary,  occurrence.start,       occurrence.end,
            occurrence.url, occurrence.location, occurrence.description, occurrence.hasAttendees};
}

}  // namespace

ServerCalendarExpander::ServerCalendarExpander(QObject* parent)
    : QObject(parent)
    , program_(CalendarReaderProcess::defaultProgram())
    , cancelled_(std::make_shared<std::atomic<bool>>(false))
{
    pool_.setMaxThreadCount(1);
}

ServerCalendarExpander::~ServerCalendarExpander()
{
    // A reading that runs is stopped within moments; those waiting never start.
    *cancelled_ = true;
    pool_.clear();
    pool_.waitForDone();
}

void ServerCalendarExpander::expand(const QByteArray& text, const QDateTime& from, const QDateTime& to, Done done)
{
    const CalendarReaderWire::Request request{from, to, CalendarFileStore::kMaxStepsPerRead, {qCompress(text, 1)}};
    pool_.start([this, request, textBytes = text.size(), program = program_, cancelled = cancelled_,
                 done = std::move(done)]() mutable {
        const CalendarReaderProcess::Outcome outcome =
            CalendarReaderProcess::run(program, request, textBytes, *cancelled);
        if (*cancelled) return;
        std::optional<QList<ServerCalendarEvent>> events;
        if (!outcome.records.isEmpty() && outcome.records.front().content) {
            const ICalendarContent& content = *outcome.records.front().content;
            events.emplace();
            events->reserve(content.occurrences.size());
            for (const ICalendarOccurrence& occurrence : content.occurrences) events->append(eventOf(occurrence));
            std::stable_sort(
                events->begin(), events->end(),
                [](const ServerCalendarEvent& a, const ServerCalendarEvent& b) { return a.start < b.start; });
        }
        if (!outcome.failure.isEmpty())
            qCInfo(lcServerCalendars).noquote() << "A server calendar's events were not all read:" << outcome.failure;
        // The answer is handed over on the expander's thread, unless it went meanwhile.
        QMetaObject::invokeMethod(
            this, [done = std::move(done), events = std::move(events)] { done(events); }, Qt::QueuedConnection);
    });
}
