#include "shell/agents/AgentViewRules.h"

#include "agents/LastPathComponent.h"
#include "foundation/VisibleText.h"
#include "shell/kit/AppTint.h"
#include "shell/kit/IslandTheme.h"
#include "skins/SkinCatalog.h"
#include "skins/SkinFormat.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

const QString dot = QStringLiteral(" \u00B7 ");

QString grouped(qint64 value) { return QLocale().toString(value); }

// "in 2 hr.": how far off a moment is, in the largest whole unit.
QString relativePhrase(qint64 seconds)
{
    if (seconds < 60) return QStringLiteral("in %1 sec.").arg(seconds);
    if (seconds < 3600) return QStringLiteral("in %1 min.").arg(seconds / 60);
    if (seconds < 86400) return QStringLiteral("in %1 hr.").arg(seconds / 3600);
    const qint64 days = seconds / 86400;
    return days == 1 ? QStringLiteral("in 1 day") : QStringLiteral("in %1 days").arg(days);
}

}  // namespace

namespace AgentViewRules {

QColor amber() { return QColor::fromRgbF(1.0f, 0.72f, 0.2f); }
QColor red() { return QColor::fromRgbF(1.0f, 0.36f, 0.30f); }

QColor accent(const QString& bundleID, const QString& appName)
{
    switch (SkinCatalog::definition(bundleID, appName).agentSource.value_or(AgentSource::antigravity)) {
    case AgentSource::claude: return QColor::fromRgbF(0.85f, 0.47f, 0.30f);
    case AgentSource::codex: return QColor::fromRgbF(0.33f, 0.62f, 0.98f);
    case AgentSource::antigravity: break;
    }
    return AppTint::tint(bundleID, appName);
}

QColor levelTint(double fraction, const QColor& accent)
{
    if (fraction >= 0.9) return red();
    if (fraction >= 0.75) return amber();
    return accent;
}

int percent(double fraction)
{
    if (!std::isfinite(fraction)) return 0;
    return int(std::lround(std::clamp(fraction * 100, -1.0e6, 1.0e6)));
}

// ---- The compact figure ------------------------------------------------------------------------

QString metricChoice(const QMap<QString, QString>& choices, const QString& bundleID)
{
    const auto row = SkinCatalog::listing(bundleID);
    return choices.value(row ? row->bundleID : bundleID, QStringLiteral("tokens"));
}

QString stateText(const std::optional<AgentStatus>& status, const QString& fallback)
{
    if (!status) return fallback;
    switch (status->state) {
    case AgentStatus::State::working: return QStringLiteral("working");
    case AgentStatus::State::waiting: return QStringLiteral("your turn");
    case AgentStatus::State::idle: return QStringLiteral("idle");
    }
    return fallback;
}

Figure figure(const QString& choice, const std::optional<AgentStatus>& status, const QString& fallback)
{
    const Figure state{QString(), stateText(status, fallback)};
    if (choice == QLatin1String("state")) return state;
    if (choice == QLatin1String("context")) {
        if (!status || !status->contextTokens || !status->contextLimit || *status->contextLimit < 1) return state;
        const double share = std::min(double(*status->contextTokens) / double(*status->contextLimit), 1.0);
        return {QStringLiteral("gauge.with.needle"), QString::number(percent(share)) + u'%'};
    }
    if (!status || !status->tokens) return state;
    return {QStringLiteral("flame.fill"), SkinFormat::tokens(*status->tokens)};
}

// ---- Headline texts ----------------------------------------------------------------------------

QString verb(const QString& tool)
{
    struct Row {
        const char* names[3];
        const char* verb;
    };
    static const Row table[] = {
        {{"Bash"}, "Running"},
        {{"Edit", "NotebookEdit"}, "Editing"},
        {{"Write"}, "Writing"},
        {{"Read"}, "Reading"},
        {{"Grep", "Glob", "ToolSearch"}, "Searching"},
        {{"WebFetch", "WebSearch"}, "Browsing"},
        {{"Agent", "Workflow"}, "Delegating"},
        {{"Skill"}, "Running skill"},
        {{"TaskCreate", "TaskUpdate"}, "Planning"},
    };
    for (const Row& row : table) {
        for (const char* name : row.names) {
            if (name && tool == QLatin1String(name)) return QString::fromLatin1(row.verb);
        }
    }
    if (tool.startsWith(QLatin1String("mcp__")) && tool.toLower().contains(QLatin1String("browser")))
        return QStringLiteral("Browsing");
    return QStringLiteral("Using");
}

QString projectLine(const QString& appName, const std::optional<AgentStatus>& status,
                    const std::optional<AgentPermissionRequest>& request)
{
    if (request && request->cwd) return visibleText(lastPathComponent(*request->cwd), true);
    QStringList parts;
    if (status && status->project) parts << *status->project;
    if (status && status->branch) parts << *status->branch;
    if (!parts.isEmpty()) return parts.join(dot);
    return appName;
}

std::optional<AgentStatus::Activity> inFlight(const std::optional<AgentStatus>& status)
{
    if (!status || status->state != AgentStatus::State::working || !status->activity || !status->activity->pending)
        return std::nullopt;
    return status->activity;
}

HeadlineParts headlineParts(const std::optional<AgentStatus>& status,
                            const std::optional<AgentPermissionRequest>& request)
{
    if (request) return {QStringLiteral("Allow ") + visibleText(request->tool, true) + u'?', std::nullopt};
    if (const auto activity = inFlight(status))
        return {verb(activity->tool), activity->detail.value_or(activity->tool)};
    if (!status) return {QStringLiteral("Idle"), std::nullopt};
    switch (status->state) {
    case AgentStatus::State::working: return {QStringLiteral("Thinking"), std::nullopt};
    case AgentStatus::State::waiting: return {QStringLiteral("Waiting for you"), std::nullopt};
    case AgentStatus::State::idle: break;
    }
    return {QStringLiteral("Idle"), std::nullopt};
}

QList<Run> headline(const std::optional<AgentStatus>& status, const std::optional<AgentPermissionRequest>& request,
                    const QDateTime& now)
{
    const HeadlineParts parts = headlineParts(status, request);
    if (request) return {{parts.verb, amber()}};
    const bool idle = status && status->state == AgentStatus::State::idle;
    QList<Run> runs{{parts.verb, IslandTheme::white(idle ? 0.8 : 1.0)}};
    if (parts.object) {
        runs.append({u' ' + *parts.object, IslandTheme::white(0.55)});
    } else if (status && status->state == AgentStatus::State::waiting) {
        runs.append({dot + SkinFormat::ago(status->lastActivity, now), IslandTheme::white(0.45)});
    }
    return runs;
}

QString headlineKey(const std::optional<AgentStatus>& status, const std::optional<AgentPermissionRequest>& request)
{
    const HeadlineParts parts = headlineParts(status, request);
    return parts.verb + parts.object.value_or(QString()) + (request ? request->id : QString());
}

std::optional<QString> aboutLine(const std::optional<AgentStatus>& status)
{
    if (!status) return std::nullopt;
    if (status->title && !status->title->isEmpty()) return status->title;
    if (status->task && !status->task->trimmed().isEmpty()) {
        static const QRegularExpression whitespace(QStringLiteral("\\s+"));
        const QStringList words = status->task->split(whitespace, Qt::SkipEmptyParts);
        return QStringLiteral("\u201C") + words.join(u' ') + QStringLiteral("\u201D");
    }
    return std::nullopt;
}

std::optional<QString> subline(const std::optional<AgentStatus>& status,
                               const std::optional<AgentPermissionRequest>& request, const QDateTime& now,
                               const QString& home, int wordLength)
{
    if (request) {
        return requestLine(*request, home, wordLength).value_or(QStringLiteral("Claude Code is asking for permission"));
    }
    if (!status) return std::nullopt;
    switch (status->state) {
    case AgentStatus::State::working: return aboutLine(status);
    case AgentStatus::State::waiting:
        if (!status->activity) return std::nullopt;
        return QStringLiteral("last ") + verb(status->activity->tool).toLower() + u' ' +
               status->activity->detail.value_or(status->activity->tool);
    case AgentStatus::State::idle: return QStringLiteral("since ") + SkinFormat::ago(status->lastActivity, now);
    }
    return std::nullopt;
}

namespace {

bool isOperator(QChar c)
{
    switch (c.unicode()) {
    case u';':
    case u'&':
    case u'|':
    case u'`':
    case u'(':
    case u')':
    case u'<':
    case u'>': return true;
    default: return false;
    }
}

// An operator, or a line break's mark: it ends a word and is never cut away.
bool separates(const VisiblePiece& piece) { return isOperator(piece.source.front()) || piece.source.front() == u'\n'; }

// A URL's beginning inside a word: its scheme and "://".
const QRegularExpression& urlStart()
{
    static const QRegularExpression start(QStringLiteral("[A-Za-z][A-Za-z0-9+.-]*://"));
    return start;
}

// Which characters of a word a shortened line may leave out. A redirection's target stays
// whole, and so does a path, a file given with "@" or any name with a dot; of a URL the scheme,
// the host and its port stay, its user part and its path may lose their middle; a plain word
// (a flag, a long value) may too.
QList<bool> cuttableCharacters(const QString& word, bool redirected)
{
    QList<bool> cuttable(word.size(), false);
    const auto allow = [&cuttable](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) cuttable[i] = true;
    };
    if (redirected) return cuttable;
    if (const QRegularExpressionMatch url = urlStart().match(word); url.hasMatch()) {
        const qsizetype authority = url.capturedEnd();
        qsizetype end = authority;
        while (end < word.size() && word[end] != u'/' && word[end] != u'?' && word[end] != u'#') ++end;
        const qsizetype at = word.lastIndexOf(u'@', end - 1);
        allow(0, url.capturedStart());
        if (at >= authority) allow(authority, at);
        allow(end, word.size());
        return cuttable;
    }
    if (word.contains(u'/') || word.contains(u'@') || word.contains(u'.') || word.startsWith(u'~')) return cuttable;
    allow(0, word.size());
    return cuttable;
}

// A text on one line, escaped as visibleText() does, with each stretch that cuttableCharacters()
// lets go kept to at most `wordLength` pieces, "…" in its middle.
QString shortenedLine(const QString& text, int wordLength)
{
    const QList<VisiblePiece> pieces = visiblePieces(text.trimmed(), true);
    QList<bool> cuttable(pieces.size(), false);
    bool redirected = false;  // the next word is where a redirection reads or writes
    for (qsizetype i = 0; i < pieces.size();) {
        if (separates(pieces[i])) {
            const QChar c = pieces[i].source.front();
            redirected = c == u'<' || c == u'>';
            ++i;
            continue;
        }
        if (pieces[i].source == u" ") {
            ++i;
            continue;
        }
        qsizetype end = i;
        QString word;
        QList<qsizetype> starts;
        for (; end < pieces.size() && !separates(pieces[end]) && pieces[end].source != u" "; ++end) {
            starts.append(word.size());
            word += pieces[end].source;
        }
        starts.append(word.size());
        const QList<bool> characters = cuttableCharacters(word, redirected);
        for (qsizetype k = i; k < end; ++k) {
            cuttable[k] = std::all_of(characters.begin() + starts[k - i], characters.begin() + starts[k - i + 1],
                                      [](bool c) { return c; });
        }
        redirected = false;
        i = end;
    }
    const qsizetype keep = std::max(2, wordLength);
    QString line;
    for (qsizetype i = 0; i < pieces.size();) {
        if (!cuttable[i]) {
            line += pieces[i++].shown;
            continue;
        }
        qsizetype end = i;
        while (end < pieces.size() && cuttable[end]) ++end;
        const qsizetype length = end - i;
        const qsizetype head = length > keep ? keep / 2 : length;
        const qsizetype tail = length > keep ? keep - 1 - head : 0;
        for (qsizetype k = i; k < i + head; ++k) line += pieces[k].shown;
        if (length > keep) line += QChar(0x2026);
        for (qsizetype k = end - tail; k < end; ++k) line += pieces[k].shown;
        i = end;
    }
    return line;
}

// A web address with the host it asks first, whatever its text makes it look like.
QString addressLine(const AgentPermissionRequest::Address& address, int wordLength)
{
    return visibleText(address.url.host(), true) + dot + shortenedLine(address.text, wordLength);
}

}  // namespace

QString commandLine(const QString& command, int wordLength) { return shortenedLine(command, wordLength); }

namespace {

QString withHome(QString path, const QString& home)
{
    if (!home.isEmpty() && (path == home || path.startsWith(home + u'/'))) path.replace(0, home.size(), u'~');
    return path;
}

}  // namespace

std::optional<QString> requestLine(const AgentPermissionRequest& request, const QString& home, int wordLength)
{
    if (const auto path = request.filePath()) return visibleText(withHome(*path, home), true);
    if (const auto command = request.command()) {
        if (!command->trimmed().isEmpty()) return commandLine(*command, wordLength);
    }
    if (const auto address = request.address()) return addressLine(*address, wordLength);
    if (const auto detail = request.detail()) return visibleText(*detail, true);
    return std::nullopt;
}

QString requestTooltip(const AgentPermissionRequest& request, const QString& home)
{
    if (const auto path = request.filePath()) return visibleText(withHome(*path, home), false);
    if (const auto command = request.command()) return visibleText(command->trimmed(), false);
    // Every member, in the order of their keys.
    QStringList keys = request.input.keys();
    std::sort(keys.begin(), keys.end());
    QStringList lines;
    for (const QString& key : std::as_const(keys)) {
        const QJsonValue value = request.input.value(key);
        QString text =
            value.isString()
                ? value.toString()
                : QString::fromUtf8(
                      QJsonDocument::fromVariant(QVariantList{value.toVariant()}).toJson(QJsonDocument::Compact))
                      .mid(1)
                      .chopped(1);
        lines << visibleText(key, true) + QStringLiteral(": ") + visibleText(text.left(300), true);
    }
    return lines.join(u'\n');
}

// ---- Budgets -----------------------------------------------------------------------------------

QString countdown(const std::optional<QDateTime>& date, const QDateTime& now)
{
    if (!date) return QStringLiteral("\u2014");
    const qint64 r = now.secsTo(*date);
    if (r <= 0) return QStringLiteral("now");
    if (r >= 172800) return QString::number(r / 86400) + u'd';
    if (r >= 3600) return QStringLiteral("%1h %2m").arg(r / 3600).arg(r % 3600 / 60);
    return QString::number(std::max<qint64>(1, r / 60)) + u'm';
}

QString displayLabel(const QString& label)
{
    QString text = label;
    text.remove(QStringLiteral(" \u00B7 estimate"));
    return text.toLower();
}

namespace {

ClaudePlanUsage::Window codexWindow(const AgentStatus::RateWindow& rate)
{
    QString label;
    if (!rate.windowMinutes) {
        label = QStringLiteral("Usage");
    } else {
        const int m = *rate.windowMinutes;
        if (m >= 10080) {
            label = QStringLiteral("Weekly");
        } else if (m > 1440) {
            label = QString::number(m / 1440) + QStringLiteral("-day");
        } else if (m % 60 == 0 && m > 0) {
            label = QString::number(m / 60) + QStringLiteral("-hour");
        } else {
            label = QString::number(std::max(m, 0)) + QStringLiteral("-minute");
        }
    }
    const double fraction = std::isfinite(rate.usedPercent) ? std::clamp(rate.usedPercent / 100, 0.0, 1.0) : 0.0;
    return {label, fraction, rate.resetsAt};
}

}  // namespace

QList<ClaudePlanUsage::Window> planUsage(std::optional<AgentSource> source, bool usageEnabled,
                                         const std::optional<ClaudePlanUsage>& usage,
                                         const std::optional<AgentStatus>& status)
{
    if (!usageEnabled) return {};
    if (source == AgentSource::claude) return usage ? usage->windows : QList<ClaudePlanUsage::Window>{};
    if (source != AgentSource::codex || !status) return {};
    QList<ClaudePlanUsage::Window> windows;
    if (status->ratePrimary) windows << codexWindow(*status->ratePrimary);
    if (status->rateSecondary) windows << codexWindow(*status->rateSecondary);
    return windows;
}

std::optional<QString> usageHint(std::optional<AgentSource> source, bool usageEnabled,
                                 const std::optional<ClaudePlanUsage>& usage, const std::optional<QString>& lastError)
{
    if (source != AgentSource::claude || !usageEnabled || usage) return std::nullopt;
    return lastError.value_or(QStringLiteral("Loading plan usage\u2026"));
}

QString windowDetail(std::optional<AgentSource> source, const ClaudePlanUsage::Window& window, const QDateTime& now)
{
    QStringList parts;
    const QString share = QString::number(percent(window.fraction));
    if (source == AgentSource::claude) {
        parts << share + QStringLiteral("% of your busiest ") + displayLabel(window.label) +
                     QStringLiteral(" window in 30 days");
        parts << QStringLiteral("estimated from local session logs, not your plan limit");
    } else {
        parts << share + QStringLiteral("% of the ") + displayLabel(window.label) + QStringLiteral(" limit");
    }
    if (window.resetsAt && *window.resetsAt > now)
        parts << QStringLiteral("resets ") + relativePhrase(now.secsTo(*window.resetsAt));
    return parts.join(dot);
}

std::optional<QString> detailLine(std::optional<AgentSource> source, const std::optional<AgentStatus>& status,
                                  const QList<ClaudePlanUsage::Window>& windows, const std::optional<QString>& hint)
{
    if (!status) return std::nullopt;
    QStringList parts;
    if (status->tokens) parts << SkinFormat::tokens(*status->tokens) + QStringLiteral(" tokens");
    if (status->turns) parts << grouped(*status->turns) + QStringLiteral(" turns");
    if (status->startedAt) {
        const qint64 active = status->startedAt->secsTo(status->lastActivity);
        if (active >= 60) parts << SkinFormat::longDuration(double(active)) + QStringLiteral(" active");
    }
    if (windows.size() >= 2) {
        const ClaudePlanUsage::Window& weekly = windows[1];
        if (source == AgentSource::claude) {
            if (weekly.resetsAt)
                parts << QStringLiteral("weekly resets ") +
                             QLocale().toString(weekly.resetsAt->toLocalTime(), QStringLiteral("ddd h AP"));
        } else {
            parts << QStringLiteral("weekly ") + QString::number(percent(weekly.fraction)) + u'%';
        }
    }
    if (hint) parts << *hint;
    if (parts.isEmpty()) return std::nullopt;
    return parts.join(dot);
}

std::optional<Bar> planBar(std::optional<AgentSource> source, const QList<ClaudePlanUsage::Window>& windows,
                           const QColor& accent, const QDateTime& now)
{
    if (windows.isEmpty()) return std::nullopt;
    const ClaudePlanUsage::Window& window = windows.first();
    const bool claude = source == AgentSource::claude;
    return Bar{displayLabel(window.label), window.fraction,
               claude ? countdown(window.resetsAt, now) : QString::number(percent(window.fraction)) + u'%',
               claude ? accent : levelTint(window.fraction, accent), windowDetail(source, window, now)};
}

std::optional<Bar> contextBar(const std::optional<AgentStatus>& status, const QColor& accent)
{
    if (!status || !status->contextTokens) return std::nullopt;
    const qint64 tokens = *status->contextTokens;
    if (!status->contextLimit || *status->contextLimit < 1) {
        return Bar{QStringLiteral("context"), std::nullopt, SkinFormat::ringTokens(tokens), accent,
                   grouped(tokens) + QStringLiteral(" tokens in context; window size unknown")};
    }
    const double share = std::min(double(tokens) / double(*status->contextLimit), 1.0);
    return Bar{QStringLiteral("context"), share, QString::number(percent(share)) + u'%', levelTint(share, accent),
               grouped(tokens) + QStringLiteral(" of ") + SkinFormat::tokens(*status->contextLimit) +
                   QStringLiteral(" context window")};
}

// ---- The panel -----------------------------------------------------------------------------------

double intensity(const std::optional<AgentStatus>& status, const QDateTime& now)
{
    if (!status || status->samples.isEmpty()) return 0.35;
    const QDateTime cutoff = now.addSecs(-60);
    const AgentStatus::TokenSample* base = &status->samples.first();
    for (const AgentStatus::TokenSample& sample : status->samples) {
        if (sample.at <= cutoff) base = &sample;
    }
    const qint64 growth = status->samples.last().total - base->total;
    if (growth <= 0) return 0.35;
    return std::clamp(double(growth) / 1500, 0.15, 1.0);
}

bool isEmpty(const std::optional<AgentStatus>& status, bool requestPending)
{
    if (requestPending) return false;
    return !status || (!status->task && !status->tokens && !status->turns);
}

QString emptyHint(std::optional<AgentSource> source)
{
    if (source == AgentSource::codex) return QStringLiteral("Start a Codex session and it'll show up here.");
    if (source == AgentSource::antigravity) return QStringLiteral("Open a project to get started");
    return QStringLiteral("Start a chat or a Claude Code run \u2014 it'll show up here.");
}

}  // namespace AgentViewRules
