// Lines of a coding agent's session log, read as Claude Code's and as Codex's, then condensed
// into a status: any bytes give skipped lines or absent values, and the summary stays sane.
#include "FuzzInput.h"

#include "agents/AgentSessionReader.h"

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
    return 0;
}
