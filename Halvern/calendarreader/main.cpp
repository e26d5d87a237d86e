#include "calendarreader/CalendarReaderWire.h"
#include "calendarreader/ICalendarReader.h"

#include <QByteArray>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <unistd.h>

// lumeva-calendar-reader: the app's calendar reader. Reads one request on its standard input (a
// window of time, the repeat steps allowed and the calendars' texts), answers on its standard
// output with what each calendar holds for the window, and ends. The app starts one for each
// reading that has calendars to parse, so that libical, the ICU data its repeat rules load and
// all a large calendar's parse took go back to the system with the process.
namespace {

// The app hands over calendars of at most 32 MB each, compressed.
constexpr qint64 kMaxRequestBytes = 1024LL * 1024 * 1024;

bool readAll(QByteArray& bytes)
{
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            std::fprintf(stderr, "lumeva-calendar-reader: cannot read its request: %s\n", std::strerror(errno));
            return false;
        }
        if (got == 0) return true;
        if (bytes.size() + got > kMaxRequestBytes) {
            std::fprintf(stderr, "lumeva-calendar-reader: a request larger than %lld bytes\n", kMaxRequestBytes);
            return false;
        }
        bytes.append(chunk, got);
    }
}

bool writeAll(const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, size_t(left));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        left -= written;
    }
    return true;
}

}  // namespace

int main(int argc, char*[])
{
    if (argc != 1) {
        std::fprintf(stderr, "usage: lumeva-calendar-reader < request\n");
        return 2;
    }
    QByteArray bytes;
    if (!readAll(bytes)) return 1;
    std::optional<CalendarReaderWire::Request> request = CalendarReaderWire::decodeRequest(bytes);
    bytes = QByteArray();
    if (!request) {
        std::fprintf(stderr, "lumeva-calendar-reader: a request it cannot read\n");
        return 1;
    }
    ICalendarBudget budget{request->steps, nullptr};
    for (QByteArray& calendar : request->calendars) {
        const QByteArray text = qUncompress(std::exchange(calendar, QByteArray()));
        CalendarReaderWire::Record record;
        record.content = ICalendarReader::read(text, request->from, request->to, &budget);
        record.spent = budget.steps <= 0;
        if (!writeAll(CalendarReaderWire::encode(record))) return 1;
    }
    return 0;
}
