#include "platform/CalendarZoneNames.h"

#include <gtest/gtest.h>

// The zones a calendar server's events name are what it is asked for: each one once, wherever
// the property puts its TZID and however the line is folded.
TEST(CalendarZoneNames, TakesEachPropertysZoneOnce)
{
    const struct {
        const char* name;
        QByteArray text;
        QStringList zones;
    } cases[] = {
        {"start and end",
         "BEGIN:VEVENT\r\nDTSTART;TZID=Europe/Berlin:20260101T100000\r\n"
         "DTEND;TZID=Europe/Berlin:20260101T110000\r\nEND:VEVENT\r\n",
         {"Europe/Berlin"}},
        {"every property, in the order named",
         "DTSTART;VALUE=DATE-TIME;TZID=America/New_York:20260101T100000\r\n"
         "EXDATE;TZID=Asia/Tokyo:20260102T100000\r\nRECURRENCE-ID;tzid=Europe/Paris:20260103T100000\n",
         {"America/New_York", "Asia/Tokyo", "Europe/Paris"}},
        {"quoted, with a colon and a semicolon",
         "DTSTART;TZID=\"GMT+01:00; Amsterdam\";X-A=b:20260101T100000\r\n",
         {"GMT+01:00; Amsterdam"}},
        {"a folded line",
         "DTSTART;TZ\r\n ID=W. Europe Standard Time:20260101T100000\r\nDTEND:20260101T110000Z\r\n",
         {"W. Europe Standard Time"}},
        {"the last line without its break", "DTSTART;TZID=Europe/Rome:20260101T100000", {"Europe/Rome"}},
        {"in a value, not a parameter", "DESCRIPTION:call;TZID=Europe/Oslo\r\nSUMMARY:x;TZID=a:b\r\n", {}},
        {"UTC and floating times", "DTSTART:20260101T100000Z\r\nDTEND:20260101T110000\r\n", {}},
        {"an unclosed quote", "DTSTART;TZID=\"Europe/Berlin:20260101T100000\r\n", {}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(calendarZoneNames(c.text, 64), c.zones) << c.name;
}

TEST(CalendarZoneNames, StopsAtTheMostAsked)
{
    QByteArray text;
    for (int i = 0; i < 100; ++i) text += "DTSTART;TZID=Zone/" + QByteArray::number(i) + ":20260101T100000\r\n";
    const QStringList zones = calendarZoneNames(text, 3);
    EXPECT_EQ(zones, (QStringList{"Zone/0", "Zone/1", "Zone/2"}));
}
