// Lines of Claude Code's logs as the plan-usage estimate reads them, and its state file.
#include "FuzzInput.h"

#include "agents/LocalClaudeUsageReader.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QDateTime since = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    const QByteArray bytes = fuzz::bytes(data, size);
    LocalClaudeUsageReader::Turns turns;
    for (const QByteArray& line : bytes.split('\n')) LocalClaudeUsageReader::parseLine(line, since, turns);
    const QList<LocalClaudeUsageReader::Turn> ordered = turns.ordered();
    for (const auto& turn : ordered) LUMEVA_FUZZ_CHECK(std::isfinite(turn.weighted) && turn.weighted >= 0);
    for (const int hours : {5, 168}) {
        for (const auto& block : LocalClaudeUsageReader::anchoredBlocks(ordered, hours))
            LUMEVA_FUZZ_CHECK(block.used >= 0);
    }
    LocalClaudeUsageReader::planLimitsEndDate(bytes);
    return 0;
}
