// Lines of Claude Code's logs as the plan-usage estimate reads them, and its state file; and the
// reader of a line's members, held to the toolkit's whole-document JSON reader.
#include "FuzzInput.h"

#include "agents/JsonMembers.h"
#include "agents/LocalClaudeUsageReader.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// What the member reader takes, the document reader takes too, with the same values.
void checkMembers(const QByteArray& line)
{
    static constexpr QByteArrayView names[] = {"type", "n", "message"};
    QByteArrayView values[std::size(names)];
    if (!JsonMembers::read(line, names, values)) return;
    const QJsonDocument document = QJsonDocument::fromJson(line);
    LUMEVA_FUZZ_CHECK(document.isObject());
    for (size_t i = 0; i < std::size(names); ++i) {
        const QJsonValue value = document.object().value(QLatin1String(names[i]));
        LUMEVA_FUZZ_CHECK(values[i].isEmpty() == value.isUndefined());
        if (const auto text = JsonMembers::string(values[i])) LUMEVA_FUZZ_CHECK(value.toString() == *text);
        if (const auto number = JsonMembers::number(values[i])) LUMEVA_FUZZ_CHECK(value.toDouble() == *number);
        if (const auto plain = JsonMembers::plainString(values[i]))
            LUMEVA_FUZZ_CHECK(value.toString() == QString::fromUtf8(*plain));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QDateTime since = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    const QByteArray bytes = fuzz::bytes(data, size);
    LocalClaudeUsageReader::Turns turns;
    for (const QByteArray& line : bytes.split('\n')) {
        LocalClaudeUsageReader::parseLine(line, since, turns);
        if (line.isValidUtf8()) checkMembers(line);
    }
    const QList<LocalClaudeUsageReader::Turn> ordered = turns.ordered();
    for (const auto& turn : ordered) LUMEVA_FUZZ_CHECK(std::isfinite(turn.weighted) && turn.weighted >= 0);
    for (const int hours : {5, 168}) {
        for (const auto& block : LocalClaudeUsageReader::anchoredBlocks(ordered, hours))
            LUMEVA_FUZZ_CHECK(block.used >= 0);
    }
    LocalClaudeUsageReader::planLimitsEndDate(bytes);
    return 0;
}
