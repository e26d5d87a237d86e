// iCalendar text read and expanded over a two-day window: every occurrence lies in the
// window and ends no earlier than it starts; reading stops however far the rules reach.
#include "FuzzInput.h"

#include "calendarreader/ICalendarReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::silenceQtMessages();
    const QDateTime from(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC);
    const QDateTime to = from.addDays(2);
    const auto content = ICalendarReader::read(fuzz::bytes(data, size), from, to);
    if (!content) return 0;
    for (const ICalendarOccurrence& occurrence : content->occurrences) {
        LUMEVA_FUZZ_CHECK(occurrence.start.isValid() && occurrence.end.isValid());
        LUMEVA_FUZZ_CHECK(occurrence.end >= occurrence.start);
        LUMEVA_FUZZ_CHECK(occurrence.start < to);
        LUMEVA_FUZZ_CHECK(occurrence.end > from || occurrence.start >= from);
    }
    return 0;
}
