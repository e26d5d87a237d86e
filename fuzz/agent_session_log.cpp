// Lines of a coding agent's session log, read as Claude Code's and as Codex's, then condensed
// into a status: any bytes give skipped lines or absent values, and the summary stays sane. The
// same bytes are then a log on disk written in two appends and read a turn at a time: the reads
// end, take no more than a turn's worth each, and count what the pure reading counts.
#include "FuzzInput.h"

#include "agents/AgentSessionReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

void append(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    LUMEVA_FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Append));
    LUMEVA_FUZZ_CHECK(file.write(bytes) == bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    const QByteArray bytes = fuzz::bytes(data, size);
    for (const AgentSource source : {AgentSource::claude, AgentSource::codex}) {
        AgentSessionReader::Accumulator acc;
        // Twice, as two reads of one growing log.
        AgentSessionReader::consume(bytes, source, acc, now);
        AgentSessionReader::consume(bytes, source, acc, now.addSecs(5));
        LUMEVA_FUZZ_CHECK(acc.turns >= 0);
        LUMEVA_FUZZ_CHECK(acc.samples.size() >= 1 && acc.samples.size() <= AgentSessionReader::maxSamples);
        LUMEVA_FUZZ_CHECK(!acc.task || acc.task->size() <= 120);
        if (const auto status = AgentSessionReader::buildStatus(source, acc, now, now.addSecs(9))) {
            LUMEVA_FUZZ_CHECK(!status->tokens || *status->tokens > 0);
            LUMEVA_FUZZ_CHECK(!status->turns || *status->turns > 0);
        }
        AgentSessionReader::nextStateEdge(acc, now, now);
    }

    static QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral(".codex/sessions"));
    QDir().mkpath(folder);
    const QString log = folder + QStringLiteral("/rollout.jsonl");
    QFile::remove(log);
    const qsizetype cut = bytes.isEmpty() ? 0 : qsizetype(data[0]) % bytes.size();
    append(log, bytes.left(cut));
    // The log's own dates, so that it is always young enough to be a session.
    const QDateTime wall = QDateTime::currentDateTimeUtc();
    AgentSessionReader reader(home.path());
    AgentSessionReader::Reading reading = reader.status(AgentSource::codex, wall);
    append(log, bytes.mid(cut));
    for (int turn = 0; turn == 0 || reading.unfinished; ++turn) {
        LUMEVA_FUZZ_CHECK(turn < 64);
        const qint64 before = reader.bytesRead();
        reading = reader.status(AgentSource::codex, wall.addSecs(1), false);
        LUMEVA_FUZZ_CHECK(reader.bytesRead() - before <= AgentSessionReader::turnBytes);
    }
    // Whole lines count as the pure reading counts them; a last line without an end waits.
    AgentSessionReader::Accumulator whole;
    AgentSessionReader::consume(bytes.left(bytes.lastIndexOf('\n') + 1), AgentSource::codex, whole, wall);
    LUMEVA_FUZZ_CHECK(reading.status.has_value() ==
                      AgentSessionReader::buildStatus(AgentSource::codex, whole, wall, wall.addSecs(1)).has_value());
    if (reading.status)
        LUMEVA_FUZZ_CHECK(reading.status->turns == (whole.turns > 0 ? std::optional(whole.turns) : std::nullopt));
    return 0;
}
