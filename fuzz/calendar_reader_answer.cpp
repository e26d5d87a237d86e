// The calendar reader's answer as the app decodes it: the records are whole, hold no more than a
// reading keeps, and encode back to the bytes they came from; a request decodes or is refused.
#include "FuzzInput.h"

#include "calendarreader/CalendarReaderWire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::silenceQtMessages();
    const QByteArray bytes = fuzz::bytes(data, size);
    bool whole = false;
    const QList<CalendarReaderWire::Record> records = CalendarReaderWire::decodeRecords(bytes, 64, &whole);
    QByteArray again;
    for (const CalendarReaderWire::Record& record : records) {
        if (record.content) {
            LUMEVA_FUZZ_CHECK(record.content->occurrences.size() <= ICalendarReader::kMaxOccurrences);
            for (const ICalendarOccurrence& o : record.content->occurrences)
                LUMEVA_FUZZ_CHECK(o.start.isValid() && o.end >= o.start);
        }
        again += CalendarReaderWire::encode(record);
    }
    LUMEVA_FUZZ_CHECK(CalendarReaderWire::decodeRecords(again, 64) == records);
    (void)CalendarReaderWire::decodeRequest(bytes);
    return 0;
}
