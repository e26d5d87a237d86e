#include "calendar/CalendarReaderProcess.h"
#include "foundation/AppResources.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <chrono>

namespace {

// How often a waiting reading looks at whether it was cancelled.
constexpr int kCancelLookMs = 50;
// An occurrence's own part of an answer: its id (a UID of at most kMaxUidLength characters and a
// time), its times and the places of its texts, with room to spare.
constexpr qint64 kOccurrenceBytes = 2 * (ICalendarReader::kMaxUidLength + 32) + 256;

}  // namespace

QString CalendarReaderProcess::defaultProgram()
{
    return AppResources::helperProgram(QStringLiteral("lumeva-calendar-reader"), "LUMEVA_CALENDAR_READER");
}

qint64 CalendarReaderProcess::answerLimit(qint64 textBytes, qsizetype calendars)
{
    return 2 * textBytes + calendars * (ICalendarReader::kMaxOccurrences * kOccurrenceBytes + 4096);
}

CalendarReaderProcess::Outcome CalendarReaderProcess::run(const QString& program,
                                                          const CalendarReaderWire::Request& request, qint64 textBytes,
                                                          const std::atomic<bool>& cancelled)
{
    const qint64 limit = answerLimit(textBytes, request.calendars.size());
    Outcome outcome;
    QProcess reader;
    // What the reader says about its work goes to the app's own log.
    reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    reader.start(program, {});
    if (!reader.waitForStarted(-1)) {
        outcome.started = false;
        outcome.failure =
            QStringLiteral("the calendar reader cannot be started (%1): %2").arg(program, reader.errorString());
        return outcome;
    }
    reader.write(CalendarReaderWire::encode(request));
    reader.closeWriteChannel();  // once all is written

    QByteArray answer;
    const QDeadlineTimer deadline{std::chrono::seconds(kTimeout)};
    while (reader.state() != QProcess::NotRunning) {
        if (cancelled) {
            outcome.failure = QStringLiteral("the reading was cancelled");
            break;
        }
        if (deadline.hasExpired()) {
            outcome.failure = QStringLiteral("the calendar reader took longer than %1 s and was stopped").arg(kTimeout);
            break;
        }
        // Writes the request and gathers the answer meanwhile.
        reader.waitForFinished(kCancelLookMs);
        answer += reader.readAllStandardOutput();
        if (answer.size() > limit) {
            outcome.failure =
                QStringLiteral("the calendar reader answered more than %1 bytes and was stopped").arg(limit);
            break;
        }
    }
    if (reader.state() != QProcess::NotRunning) {
        reader.kill();
        reader.waitForFinished(-1);
    } else {
        answer += reader.readAllStandardOutput();
    }

    bool whole = false;
    outcome.records = CalendarReaderWire::decodeRecords(answer.left(limit), request.calendars.size(), &whole);
    if (!outcome.failure.isEmpty()) return outcome;
    if (reader.exitStatus() == QProcess::CrashExit)
        outcome.failure = QStringLiteral("the calendar reader crashed");
    else if (reader.exitCode() != 0)
        outcome.failure = QStringLiteral("the calendar reader ended with %1").arg(reader.exitCode());
    else if (!whole || outcome.records.size() != request.calendars.size())
        outcome.failure = QStringLiteral("the calendar reader answered what cannot be read");
    return outcome;
}
