#include "agents/LocalClaudeUsageReader.h"

#include "agents/AgentLogTree.h"
#include "agents/AgentSessionReader.h"
#include "agents/ClaudeReplies.h"
#include "agents/JsonMembers.h"

#include <QByteArrayMatcher>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 week = 604800;
constexpr qint64 month = 2592000;
constexpr qint64 fiveHours = 18000;
constexpr double recalibrateAfter = 21600;
constexpr qint64 maxStateFileSize = 16 * 1024 * 1024;

// A token count as a line writes it; nothing for what is no finite number.
qint64 count(QByteArrayView value)
{
    const std::optional<double> number = JsonMembers::number(value);
    return number ? qint64(std::clamp(*number, 0.0, 1.0e15)) : 0;
}

}  // namespace

LocalClaudeUsageReader::LocalClaudeUsageReader(QString home)
    : home_(std::move(home))
{
}

QList<LocalClaudeUsageReader::Turn> LocalClaudeUsageReader::Turns::ordered() const
{
    QList<Turn> all = held;
    std::stable_sort(all.begin(), all.end(), [](const Turn& a, const Turn& b) { return a.time < b.time; });
    return all;
}

void LocalClaudeUsageReader::parseLine(QByteArrayView line, const QDateTime& since, Turns& turns)
{
    // Most lines that are no reply are told by a look for the word alone.
    static const QByteArrayMatcher assistant(QByteArrayView("\"assistant\""));
    if (assistant.indexIn(line) < 0 || !line.isValidUtf8()) return;
    // Only the few members a count needs are taken from the line; the rest is checked, not kept.
    static constexpr QByteArrayView entryNames[] = {"type", "timestamp", "message", "requestId"};
    static constexpr QByteArrayView messageNames[] = {"id", "usage"};
    static constexpr QByteArrayView usageNames[] = {"output_tokens", "input_tokens", "cache_creation_input_tokens",
                                                    "cache_read_input_tokens"};
    QByteArrayView entry[std::size(entryNames)];
    if (!JsonMembers::read(line, entryNames, entry)) return;
    if (JsonMembers::string(entry[0]) != QLatin1String("assistant")) return;
    std::optional<QDateTime> time;
    if (const auto plain = JsonMembers::plainString(entry[1]))
        time = AgentSessionReader::islandDateFromUtf8(*plain);
    else if (const auto stamp = JsonMembers::string(entry[1]))
        time = AgentSessionReader::islandDate(*stamp);
    if (!time || *time < since) return;
    QByteArrayView message[std::size(messageNames)];
    if (!JsonMembers::read(entry[2], messageNames, message)) return;
    QByteArrayView usage[std::size(usageNames)];
    if (!JsonMembers::read(message[1], usageNames, usage)) return;
    const qint64 output = count(usage[0]);
    const double weighted =
        double(output) + double(count(usage[1])) + double(count(usage[2])) + 0.1 * double(count(usage[3]));
    const Turn turn{*time, weighted};
    const std::optional<QString> key =
        ClaudeReplies::key(JsonMembers::string(message[0]), JsonMembers::string(entry[3]));
    if (!key) {
        turns.held.append(turn);
        return;
    }
    // Every keyed reply is held, even with no output; among equal counts the first line stays.
    const quint64 digest = qHash(*key);
    const std::optional<qint64> beaten = ClaudeReplies::raise(turns.bestOutput, digest, output, -1);
    if (!beaten) return;
    if (*beaten >= 0) {
        turns.held[turns.slot.value(digest)] = turn;
    } else {
        turns.slot.insert(digest, turns.held.size());
        turns.held.append(turn);
    }
}

std::vector<LocalClaudeUsageReader::Block> LocalClaudeUsageReader::anchoredBlocks(const QList<Turn>& turns, int hours)
{
    std::vector<Block> blocks;
    if (turns.isEmpty()) return blocks;
    const auto hourOf = [](const QDateTime& at) {
        const qint64 seconds = at.toSecsSinceEpoch();
        return QDateTime::fromSecsSinceEpoch(seconds - ((seconds % 3600) + 3600) % 3600, Qt::UTC);
    };
    Block current{hourOf(turns.first().time), 0};
    for (const Turn& turn : turns) {
        if (current.start.secsTo(turn.time) >= qint64(hours) * 3600) {
            blocks.push_back(current);
            current = {hourOf(turn.time), 0};
        }
        current.used += turn.weighted;
    }
    blocks.push_back(current);
    return blocks;
}

std::optional<QDateTime> LocalClaudeUsageReader::planLimitsEndDate(const QByteArray& stateFile)
{
    const QJsonDocument document = QJsonDocument::fromJson(stateFile);
    if (!document.isObject()) return std::nullopt;
    QJsonValue value = document.object();
    for (const char* key : {"cachedGrowthBookFeatures", "tengu_saffron_lattice", "planLimitsEndDate"}) {
        if (!value.isObject()) return std::nullopt;
        value = value.toObject().value(QLatin1String(key));
    }
    if (!value.isString()) return std::nullopt;
    return AgentSessionReader::islandDate(value.toString());
}

void LocalClaudeUsageReader::parseLog(QIODevice& log, const QDateTime& since, Turns& turns)
{
    QByteArray chunk(chunkBytes, Qt::Uninitialized);
    QByteArray line;        // the start of a line that goes on in the next chunk
    bool skipping = false;  // inside a line too long to be a reply
    for (qint64 left = maxLogSize; left > 0;) {
        const qint64 got = log.read(chunk.data(), std::min(chunkBytes, left));
        if (got <= 0) break;
        left -= got;
        const QByteArrayView bytes(chunk.constData(), got);
        for (qsizetype start = 0;;) {
            const qsizetype end = bytes.indexOf('\n', start);
            const QByteArrayView piece = bytes.sliced(start, (end < 0 ? got : end) - start);
            if (!skipping && end >= 0 && line.isEmpty()) {
                parseLine(piece, since, turns);  // a whole line in the chunk: parsed where it lies
            } else if (!skipping && line.size() + piece.size() > AgentSessionReader::maxLineBytes) {
                skipping = true;
                line.clear();
            } else if (!skipping) {
                line += piece;
                if (end >= 0) {
                    parseLine(line, since, turns);
                    line.clear();
                }
            }
            if (end < 0) break;
            skipping = false;
            start = end + 1;
        }
    }
    if (!skipping) parseLine(line, since, turns);
}

QList<LocalClaudeUsageReader::Turn> LocalClaudeUsageReader::loadTurns(const QDateTime& since)
{
    Turns turns;
    if (home_.isEmpty()) return {};
    AgentLogTree::forEachLog(home_ + QStringLiteral("/.claude/projects"), [&](const QFileInfo& log) {
        const QDateTime modified = log.lastModified().toUTC();
        if (modified.isValid() && modified < since) return;  // not opened at all
        QFile file(log.filePath());
        ++filesOpened_;
        if (!file.open(QIODevice::ReadOnly)) return;
        if (file.size() > maxLogSize) file.seek(file.size() - maxLogSize);
        parseLog(file, since, turns);
    });
    return turns.ordered();
}

bool LocalClaudeUsageReader::needsCalibration(const QDateTime& now) const
{
    return !ceilingsComputedAt_ || ceilingsComputedAt_->msecsTo(now) >= qint64(recalibrateAfter * 1000) ||
           ceiling5h_ <= 0;
}

void LocalClaudeUsageReader::calibrate(const QList<Turn>& monthTurns, const QDateTime& now)
{
    if (monthTurns.isEmpty()) return;
    const auto busiest = [](const std::vector<Block>& blocks) {
        double most = 0;
        for (const Block& block : blocks) most = std::max(most, block.used);
        return most;
    };
    ceiling5h_ = busiest(anchoredBlocks(monthTurns, 5));
    ceilingWeek_ = busiest(anchoredBlocks(monthTurns, 168));
    ceilingsComputedAt_ = now;
}

std::optional<QDateTime> LocalClaudeUsageReader::weeklyReset(const QDateTime& now)
{
    if (weeklyResetCache_ && *weeklyResetCache_ > now) return weeklyResetCache_;
    weeklyResetCache_.reset();
    QFile state(home_ + QStringLiteral("/.claude.json"));
    if (state.open(QIODevice::ReadOnly) && state.size() <= maxStateFileSize)
        weeklyResetCache_ = planLimitsEndDate(state.read(maxStateFileSize));
    if (weeklyResetCache_ && *weeklyResetCache_ > now) return weeklyResetCache_;
    return std::nullopt;
}

QDateTime LocalClaudeUsageReader::newestLogChange() const
{
    QDateTime newest;
    if (home_.isEmpty()) return newest;
    AgentLogTree::forEachLog(home_ + QStringLiteral("/.claude/projects"), [&](const QFileInfo& log) {
        const QDateTime modified = log.lastModified().toUTC();
        if (!newest.isValid() || modified > newest) newest = modified;
    });
    return newest;
}

bool LocalClaudeUsageReader::hasNews(const QDateTime& now)
{
    if (!lastRead_) return true;
    if (nextReset_ && now >= *nextReset_) return true;
    if (ceilingsComputedAt_ && ceilingsComputedAt_->msecsTo(now) >= qint64(recalibrateAfter * 1000)) return true;
    return newestLogChange() != lastNewestChange_;
}

std::optional<LocalClaudeUsageReader::Windows> LocalClaudeUsageReader::read(const QDateTime& now)
{
    lastRead_ = now;
    lastNewestChange_ = newestLogChange();
    nextReset_.reset();
    // The logs are read once: for the last 30 days when the ceilings are due, the week's
    // replies being the latest of those.
    const bool calibrating = needsCalibration(now);
    QList<Turn> turns = loadTurns(now.addSecs(calibrating ? -month : -week));
    const QDateTime weekAgo = now.addSecs(-week);
    const auto thisWeek =
        std::partition_point(turns.cbegin(), turns.cend(), [&](const Turn& turn) { return turn.time < weekAgo; });
    if (thisWeek == turns.cend()) return std::nullopt;
    if (calibrating) calibrate(turns, now);
    turns.erase(turns.cbegin(), thisWeek);

    const Block last = anchoredBlocks(turns, 5).back();
    const qint64 age = last.start.secsTo(now);
    const bool current = age < fiveHours;
    ClaudePlanUsage::Window fiveHour{
        ClaudePlanUsage::fiveHourLabel(),
        std::clamp((current ? last.used : 0) / std::max(ceiling5h_, minCeiling5h), 0.0, 1.0),
        current ? std::optional(last.start.addSecs(fiveHours)) : std::nullopt};

    const std::optional<QDateTime> reset = weeklyReset(now);
    double weekSum = 0;
    const QDateTime weekStart = reset ? reset->addSecs(-week) : QDateTime();
    for (const Turn& turn : turns) {
        if (!reset || turn.time >= weekStart) weekSum += turn.weighted;
    }
    ClaudePlanUsage::Window weekly{ClaudePlanUsage::weeklyLabel(),
                                   std::clamp(weekSum / std::max(ceilingWeek_, minCeilingWeek), 0.0, 1.0), reset};
    for (const auto& at : {fiveHour.resetsAt, weekly.resetsAt}) {
        if (at && (!nextReset_ || *at < *nextReset_)) nextReset_ = at;
    }
    return Windows{fiveHour, weekly};
}
