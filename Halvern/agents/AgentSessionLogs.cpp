// The two log formats the session reader understands, and the condensed status: pure functions.

#include "agents/AgentModelName.h"
#include "agents/AgentSessionReader.h"
#include "agents/ClaudeReplies.h"
#include "agents/LastPathComponent.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

using Acc = AgentSessionReader::Accumulator;

// A JSON value read by kind: a key that is missing or holds another kind counts as absent.
std::optional<QString> text(const QJsonObject& object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString()) return std::nullopt;
    return value.toString();
}

std::optional<QString> nonEmptyText(const QJsonObject& object, QLatin1String key)
{
    auto value = text(object, key);
    if (value && value->isEmpty()) return std::nullopt;
    return value;
}

std::optional<qint64> integer(const QJsonValue& value)
{
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::floor(number) || std::fabs(number) > 9.0e15) return std::nullopt;
    return static_cast<qint64>(number);
}

std::optional<qint64> integer(const QJsonObject& object, QLatin1String key) { return integer(object.value(key)); }

std::optional<QJsonObject> objectOf(const QJsonObject& object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    if (!value.isObject()) return std::nullopt;
    return value.toObject();
}

// A list of objects: every element must be one.
std::optional<QJsonArray> objectList(const QJsonObject& object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    if (!value.isArray()) return std::nullopt;
    const QJsonArray array = value.toArray();
    for (const QJsonValue& element : array) {
        if (!element.isObject()) return std::nullopt;
    }
    return array;
}

std::optional<QDateTime> entryTime(const QJsonObject& entry)
{
    const auto stamp = text(entry, QLatin1String("timestamp"));
    return stamp ? AgentSessionReader::islandDate(*stamp) : std::nullopt;
}

// An entry's time, read once by its caller, marks the session's start and its stretch.
void noteTime(const std::optional<QDateTime>& at, Acc& acc)
{
    if (!at) return;
    if (!acc.startedAt) acc.startedAt = *at;
    AgentSessionReader::trackStretch(*at, acc);
}

bool startsWithAny(const QString& text, std::initializer_list<const char*> prefixes)
{
    for (const char* prefix : prefixes) {
        if (text.startsWith(QLatin1String(prefix))) return true;
    }
    return false;
}

}  // namespace

std::optional<QDateTime> AgentSessionReader::islandDate(const QString& text)
{
    // A zone designator is required: a bare local time is no timestamp.
    static const QRegularExpression shape(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d{1,9})?(Z|[+-]\\d{2}:\\d{2})$"));
    if (text.size() > 40 || !shape.match(text).hasMatch()) return std::nullopt;
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid()) return std::nullopt;
    return at.toUTC();
}

std::optional<QDateTime> AgentSessionReader::islandDateFromUtf8(QByteArrayView text)
{
    // A log holds one of these on each line: its usual shape is read here, any other as text.
    const auto number = [&](qsizetype at, qsizetype count) {
        int value = 0;
        for (qsizetype i = at; i < at + count; ++i) {
            if (text[i] < '0' || text[i] > '9') return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    if (text.size() == 24 && text[4] == '-' && text[7] == '-' && text[10] == 'T' && text[13] == ':' &&
        text[16] == ':' && text[19] == '.' && text[23] == 'Z') {
        const int fields[] = {number(0, 4),  number(5, 2),  number(8, 2), number(11, 2),
                              number(14, 2), number(17, 2), number(20, 3)};
        if (std::all_of(std::begin(fields), std::end(fields), [](int field) { return field >= 0; })) {
            const QDate date(fields[0], fields[1], fields[2]);
            const QTime time(fields[3], fields[4], fields[5], fields[6]);
            if (date.isValid() && time.isValid()) return QDateTime(date, time, Qt::UTC);
        }
    }
    return islandDate(QString::fromUtf8(text));
}

void AgentSessionReader::trackStretch(const QDateTime& at, Accumulator& acc)
{
    if (acc.lastEventAt && acc.lastEventAt->msecsTo(at) > stretchGap * 1000) {
        acc.stretchStartedAt = at;
    } else if (!acc.stretchStartedAt) {
        acc.stretchStartedAt = at;
    }
    if (!acc.lastEventAt || at > *acc.lastEventAt) acc.lastEventAt = at;
}

void AgentSessionReader::finishRead(Accumulator& acc, qint64 outputBefore, const QDateTime& now)
{
    acc.maxContextTokens = std::max(acc.maxContextTokens, acc.contextTokens.value_or(0));
    if (acc.outputTokens > outputBefore || acc.samples.isEmpty()) {
        acc.samples.append({now, acc.outputTokens});
        if (acc.samples.size() > maxSamples) acc.samples.remove(0, acc.samples.size() - maxSamples);
    }
}

void AgentSessionReader::consume(const QByteArray& bytes, AgentSource source, Accumulator& acc, const QDateTime& now)
{
    const qint64 outputBefore = acc.outputTokens;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) end = bytes.size();
        consumeLine(QByteArrayView(bytes.constData() + start, end - start), source, acc, now);
        start = end + 1;
    }
    finishRead(acc, outputBefore, now);
}

void AgentSessionReader::consumeLine(QByteArrayView line, AgentSource source, Accumulator& acc, const QDateTime& now)
{
    if (line.isEmpty()) return;
    // Each line is decoded alone, so one bad byte costs its own line only.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(line);
    if (utf8.hasError()) return;
    const QJsonDocument document = QJsonDocument::fromJson(decoded.toUtf8());
    if (!document.isObject()) return;
    switch (source) {
    case AgentSource::claude: consumeClaude(document.object(), acc, now); break;
    case AgentSource::codex: consumeCodex(document.object(), acc); break;
    case AgentSource::antigravity: break;
    }
}

// ---- Claude Code ---------------------------------------------------------------------------------

std::optional<QString> AgentSessionReader::clean(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u'<')) return std::nullopt;
    const QStringList lines = trimmed.split(u'\n', Qt::SkipEmptyParts);
    QString first;
    for (const QString& line : lines) {
        if (!line.trimmed().isEmpty()) {
            first = line;
            break;
        }
    }
    return first.left(120);
}

std::optional<QString> AgentSessionReader::userText(const QJsonObject& message)
{
    const QJsonValue content = message.value(QLatin1String("content"));
    if (content.isString()) return clean(content.toString());
    if (!content.isArray()) return std::nullopt;
    for (const QJsonValue& block : content.toArray()) {
        if (!block.isObject()) continue;
        const QJsonObject object = block.toObject();
        if (text(object, QLatin1String("type")) != QLatin1String("text")) continue;
        if (const auto value = text(object, QLatin1String("text"))) return clean(*value);
    }
    return std::nullopt;
}

bool AgentSessionReader::isHumanPrompt(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return false;
    return !startsWithAny(trimmed, {"[Image", "[Request interrupted", "<system-reminder", "<local-command",
                                    "<command-name", "<task-notification", "<ci-monitor", "Caveat:", "<tool_use_error",
                                    "This session is being continued from a previous conversation"});
}

void AgentSessionReader::resolveToolResults(const QJsonObject& message, Accumulator& acc)
{
    const auto blocks = objectList(message, QLatin1String("content"));
    if (!blocks) return;
    for (const QJsonValue& block : *blocks) {
        const QJsonObject object = block.toObject();
        if (text(object, QLatin1String("type")) != QLatin1String("tool_result")) continue;
        if (const auto id = text(object, QLatin1String("tool_use_id"))) acc.pendingToolIDs.remove(*id);
    }
    if (acc.pendingToolIDs.isEmpty() && acc.activity) acc.activity->pending = false;
}

std::optional<QString> AgentSessionReader::toolDetail(const QString& name, const QJsonObject& input)
{
    const auto member = [&](const char* key) { return text(input, QLatin1String(key)); };
    if (name == QLatin1String("Bash")) {
        if (const auto description = member("description"); description && !description->isEmpty()) return description;
        const auto command = member("command");
        if (!command) return std::nullopt;
        QString line;
        for (const QString& piece : command->split(u'\n')) {
            if (!piece.trimmed().isEmpty()) {
                line = piece;
                break;
            }
        }
        static const QRegularExpression leadingCd(QStringLiteral("^cd\\s+(\"[^\"]*\"|\\S+)\\s*&&\\s*"));
        line.remove(leadingCd);
        // White space other than line breaks; the line holds none of those any more.
        line = line.trimmed().left(40);
        if (line.isEmpty()) return std::nullopt;
        return line;
    }
    if (name == QLatin1String("Edit") || name == QLatin1String("Write") || name == QLatin1String("Read") ||
        name == QLatin1String("NotebookEdit")) {
        const auto path = member("file_path");
        if (!path) return std::nullopt;
        return lastPathComponent(*path);
    }
    if (name == QLatin1String("Grep") || name == QLatin1String("Glob")) return member("pattern");
    if (name == QLatin1String("WebFetch")) {
        const auto url = member("url");
        if (!url) return std::nullopt;
        const QUrl parsed(*url, QUrl::StrictMode);
        if (!parsed.isValid() || parsed.host().isEmpty()) return std::nullopt;
        return parsed.host();
    }
    if (name == QLatin1String("WebSearch")) return member("query");
    // Claude Code names its subagent tool "Task" or "Agent", depending on the version.
    if (name == QLatin1String("Agent") || name == QLatin1String("Task") || name == QLatin1String("Workflow") ||
        name == QLatin1String("Skill")) {
        if (auto description = member("description")) return description;
        return member("skill");
    }
    if (name.startsWith(QLatin1String("mcp__"))) return name.mid(name.lastIndexOf(QLatin1String("__")) + 2);
    return std::nullopt;
}

void AgentSessionReader::consumeClaude(const QJsonObject& entry, Accumulator& acc, const QDateTime& now)
{
    if (!acc.cwd) {
        if (const auto cwd = nonEmptyText(entry, QLatin1String("cwd"))) {
            acc.cwd = *cwd;
            acc.project = lastPathComponent(*cwd);
        }
    }
    if (const auto branch = nonEmptyText(entry, QLatin1String("gitBranch"))) acc.branch = *branch;
    const std::optional<QDateTime> at = entryTime(entry);
    noteTime(at, acc);

    const QString type = text(entry, QLatin1String("type")).value_or(QString());
    if (type == QLatin1String("custom-title")) {
        if (const auto title = nonEmptyText(entry, QLatin1String("customTitle"))) acc.title = *title;
        return;
    }
    if (type == QLatin1String("last-prompt")) {
        if (const auto prompt = text(entry, QLatin1String("lastPrompt"))) acc.lastPrompt = clean(*prompt);
        return;
    }
    if (type != QLatin1String("user") && type != QLatin1String("assistant")) return;
    acc.lastType = type;
    const auto message = objectOf(entry, QLatin1String("message"));
    if (!message) return;

    if (type == QLatin1String("user")) {
        // After a compaction the log goes on with the summary the agent wrote for itself, as a
        // user entry: it is no prompt of the person's.
        const bool summary = entry.value(QLatin1String("isCompactSummary")).toBool();
        if (const auto prompt = userText(*message); prompt && !summary && isHumanPrompt(*prompt)) acc.task = *prompt;
        resolveToolResults(*message, acc);
        return;
    }

    if (const auto model = text(*message, QLatin1String("model"))) acc.model = *model;
    if (const auto blocks = objectList(*message, QLatin1String("content"))) {
        for (const QJsonValue& value : *blocks) {
            const QJsonObject block = value.toObject();
            if (text(block, QLatin1String("type")) != QLatin1String("tool_use")) continue;
            const auto name = text(block, QLatin1String("name"));
            if (!name) continue;
            const QJsonObject input = objectOf(block, QLatin1String("input")).value_or(QJsonObject());
            acc.activity = AgentStatus::Activity{*name, toolDetail(*name, input), at.value_or(now), true};
            if (const auto id = text(block, QLatin1String("id"))) acc.pendingToolIDs.insert(*id);
        }
    }

    const QJsonObject usage = objectOf(*message, QLatin1String("usage")).value_or(QJsonObject());
    const qint64 output = std::max<qint64>(0, integer(usage, QLatin1String("output_tokens")).value_or(0));
    if (const std::optional<QString> key = ClaudeReplies::key(entry, *message)) {
        // A reply's later lines add only the growth of its output; a count of 0 is never held.
        if (!acc.outputByMessageID.contains(*key)) acc.turns += 1;
        if (const auto beaten = ClaudeReplies::raise(acc.outputByMessageID, *key, output, 0))
            acc.outputTokens += output - *beaten;
    } else {
        acc.turns += 1;
        acc.outputTokens += output;
    }
    if (message->value(QLatin1String("usage")).isObject()) {
        const auto count = [&](const char* key) {
            return std::max<qint64>(0, integer(usage, QLatin1String(key)).value_or(0));
        };
        const qint64 context =
            count("input_tokens") + count("cache_read_input_tokens") + count("cache_creation_input_tokens");
        if (context > 0) acc.contextTokens = context;
    }
}

// ---- Codex -------------------------------------------------------------------------------------

std::optional<qint64> AgentSessionReader::codexTokenTotal(const QJsonObject& payload)
{
    const QJsonObject base = objectOf(payload, QLatin1String("info")).value_or(payload);
    QJsonObject usage = base;
    if (const auto total = objectOf(base, QLatin1String("total_token_usage"))) {
        usage = *total;
    } else if (const auto last = objectOf(base, QLatin1String("last_token_usage"))) {
        usage = *last;
    }
    if (const auto total = integer(usage, QLatin1String("total_tokens"))) return total;
    const qint64 sum = std::max<qint64>(0, integer(usage, QLatin1String("input_tokens")).value_or(0)) +
                       std::max<qint64>(0, integer(usage, QLatin1String("output_tokens")).value_or(0));
    if (sum > 0) return sum;
    return std::nullopt;
}

std::optional<QString> AgentSessionReader::codexMessageText(const QJsonObject& payload)
{
    const auto blocks = objectList(payload, QLatin1String("content"));
    if (!blocks) return std::nullopt;
    for (const QJsonValue& value : *blocks) {
        if (const auto blockText = text(value.toObject(), QLatin1String("text"))) return clean(*blockText);
    }
    return std::nullopt;
}

std::optional<AgentStatus::RateWindow> AgentSessionReader::rateWindow(const QJsonValue& value)
{
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue used = object.value(QLatin1String("used_percent"));
    if (!used.isDouble() || !std::isfinite(used.toDouble())) return std::nullopt;
    AgentStatus::RateWindow window;
    window.usedPercent = used.toDouble();
    const QJsonValue resets = object.value(QLatin1String("resets_at"));
    if (resets.isDouble() && std::isfinite(resets.toDouble()) && resets.toDouble() > 0 && resets.toDouble() < 1.0e11) {
        window.resetsAt = QDateTime::fromMSecsSinceEpoch(qRound64(resets.toDouble() * 1000), Qt::UTC);
    }
    if (const auto minutes = integer(object, QLatin1String("window_minutes"));
        minutes && std::abs(*minutes) < (1 << 30))
        window.windowMinutes = static_cast<int>(*minutes);
    return window;
}

void AgentSessionReader::consumeCodex(const QJsonObject& entry, Accumulator& acc)
{
    noteTime(entryTime(entry), acc);
    const QString kind = text(entry, QLatin1String("type")).value_or(QString());
    const QJsonObject payload = objectOf(entry, QLatin1String("payload")).value_or(QJsonObject());
    const QString subKind = text(payload, QLatin1String("type")).value_or(QString());

    if (kind == QLatin1String("session_meta")) {
        if (!acc.project) {
            if (const auto cwd = text(payload, QLatin1String("cwd"))) acc.project = lastPathComponent(*cwd);
        }
    } else if (kind == QLatin1String("turn_context")) {
        if (const auto model = text(payload, QLatin1String("model"))) acc.model = *model;
    } else if (kind == QLatin1String("event_msg") && subKind == QLatin1String("token_count")) {
        if (const auto total = codexTokenTotal(payload)) acc.outputTokens = *total;
        const QJsonObject info = objectOf(payload, QLatin1String("info")).value_or(QJsonObject());
        if (const auto window = integer(info, QLatin1String("model_context_window"))) acc.contextWindow = *window;
        if (const auto last = objectOf(info, QLatin1String("last_token_usage"))) {
            // "cached_input_tokens" counts the part of "input_tokens" served from the cache: the
            // input alone is what fills the context.
            const qint64 context = std::max<qint64>(0, integer(*last, QLatin1String("input_tokens")).value_or(0));
            if (context > 0) acc.contextTokens = context;
        }
        const QJsonObject limits = objectOf(payload, QLatin1String("rate_limits"))
                                       .value_or(objectOf(info, QLatin1String("rate_limits")).value_or(QJsonObject()));
        if (auto primary = rateWindow(limits.value(QLatin1String("primary")))) acc.ratePrimary = primary;
        if (auto secondary = rateWindow(limits.value(QLatin1String("secondary")))) acc.rateSecondary = secondary;
    } else if (kind == QLatin1String("response_item") && subKind == QLatin1String("message")) {
        const QString role = text(payload, QLatin1String("role")).value_or(QStringLiteral("message"));
        acc.lastType = role;
        if (role == QLatin1String("assistant")) {
            acc.turns += 1;
        } else if (role == QLatin1String("user")) {
            if (const auto task = codexMessageText(payload)) acc.task = *task;
        }
    }
}

// ---- The status ------------------------------------------------------------------------------------

std::optional<AgentStatus> AgentSessionReader::buildStatus(AgentSource source, const Accumulator& acc,
                                                           const QDateTime& mtime, const QDateTime& now)
{
    switch (source) {
    case AgentSource::claude:
        if (acc.turns <= 0 && !acc.task) return std::nullopt;
        break;
    case AgentSource::codex:
        if (acc.turns <= 0 && !acc.contextTokens && acc.outputTokens <= 0) return std::nullopt;
        break;
    case AgentSource::antigravity: return std::nullopt;
    }

    AgentStatus status;
    status.source = source;
    status.endedOnAssistant = acc.lastType == QLatin1String("assistant");
    status.lastActivity = acc.lastEventAt.value_or(mtime);
    const double age = status.lastActivity.msecsTo(now) / 1000.0;
    if (age < workingFor) {
        status.state = AgentStatus::State::working;
    } else if (status.endedOnAssistant && age < waitingFor) {
        status.state = AgentStatus::State::waiting;
    } else {
        status.state = AgentStatus::State::idle;
    }
    status.startedAt = acc.stretchStartedAt ? acc.stretchStartedAt : acc.startedAt;
    status.model = AgentModelName::pretty(acc.model);
    status.project = acc.project;
    status.contextTokens = acc.contextTokens;
    status.samples = acc.samples;
    if (acc.outputTokens > 0) status.tokens = acc.outputTokens;
    if (acc.turns > 0) status.turns = acc.turns;
    if (source == AgentSource::claude) {
        status.task = acc.lastPrompt ? acc.lastPrompt : acc.task;
        const qint64 limit = acc.model && acc.model->contains(QLatin1String("[1m]")) ? 1000000 : 200000;
        if (acc.contextTokens && acc.maxContextTokens <= limit) status.contextLimit = limit;
        status.activity = acc.activity;
        status.title = acc.title;
        status.cwd = acc.cwd;
        status.branch = acc.branch;
    } else {
        status.task = acc.task;
        status.contextLimit = acc.contextWindow;
        status.ratePrimary = acc.ratePrimary;
        status.rateSecondary = acc.rateSecondary;
    }
    return status;
}

std::optional<QDateTime> AgentSessionReader::nextStateEdge(const Accumulator& acc, const QDateTime& mtime,
                                                           const QDateTime& now)
{
    const QDateTime last = acc.lastEventAt.value_or(mtime);
    std::optional<QDateTime> edge;
    const auto consider = [&](const QDateTime& at) {
        if (at > now && (!edge || at < *edge)) edge = at;
    };
    consider(last.addMSecs(qint64(workingFor * 1000)));
    if (acc.lastType == QLatin1String("assistant")) consider(last.addMSecs(qint64(waitingFor * 1000)));
    consider(mtime.addMSecs(qint64(logLifetime * 1000)));
    return edge;
}
