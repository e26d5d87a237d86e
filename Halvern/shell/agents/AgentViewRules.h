#pragma once

#include "agents/AgentPermissionRequest.h"
#include "agents/AgentSource.h"
#include "agents/AgentStatus.h"
#include "agents/ClaudePlanUsage.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// The rules behind the coding-agent views: colours, the compact figure, the panel's texts and
// its budget bars. Pure: every text is made from the state handed in, with `now` given.
namespace AgentViewRules {

QColor amber();  // a pending prompt, the warning level
QColor red();    // the limit level
// The colour that stands for a coding-agent app.
QColor accent(const QString& bundleID, const QString& appName);
// The fill of a share: red from 0.9, amber from 0.75, else the accent.
QColor levelTint(double fraction, const QColor& accent);
// A share in whole percent, halves away from zero.
int percent(double fraction);

// ---- The compact figure ------------------------------------------------------------------------

// The figure chosen for the app ("state", "context" or "tokens"), looked up by the catalogue's
// main bundle identifier so aliases share it.
QString metricChoice(const QMap<QString, QString>& choices, const QString& bundleID);
// "working", "your turn", "idle", or the fallback without a status.
QString stateText(const std::optional<AgentStatus>& status, const QString& fallback);
// The figure: a symbol and a text, or the state text alone (no symbol).
struct Figure {
    QString symbol;  // empty: the state text
    QString text;
    friend bool operator==(const Figure&, const Figure&) = default;
};
Figure figure(const QString& choice, const std::optional<AgentStatus>& status, const QString& fallback);

// ---- Headline texts ----------------------------------------------------------------------------

QString verb(const QString& tool);
QString projectLine(const QString& appName, const std::optional<AgentStatus>& status,
                    const std::optional<AgentPermissionRequest>& request);
std::optional<AgentStatus::Activity> inFlight(const std::optional<AgentStatus>& status);
struct HeadlineParts {
    QString verb;
    std::optional<QString> object;
};
HeadlineParts headlineParts(const std::optional<AgentStatus>& status,
                            const std::optional<AgentPermissionRequest>& request);
// One run of the headline in its colour.
struct Run {
    QString text;
    QColor color;
    friend bool operator==(const Run&, const Run&) = default;
};
QList<Run> headline(const std::optional<AgentStatus>& status, const std::optional<AgentPermissionRequest>& request,
                    const QDateTime& now);
QString headlineKey(const std::optional<AgentStatus>& status, const std::optional<AgentPermissionRequest>& request);
std::optional<QString> subline(const std::optional<AgentStatus>& status,
                               const std::optional<AgentPermissionRequest>& request, const QDateTime& now,
                               const QString& home = {}, int wordLength = AgentPermissionRequest::detailLength);
std::optional<QString> aboutLine(const std::optional<AgentStatus>& status);
// A shell command on one line, escaped as visibleText() does (foundation/VisibleText.h). Each
// operator (; & | ` ( ) < > and line breaks) and what follows it stays in sight, and so does
// every path, file given with "@", name with a dot, redirection's target and URL's scheme and
// host: only the other stretches of a word (a long flag or value, a URL's user part or path)
// are kept to at most `wordLength` characters, with "…" in their middle.
QString commandLine(const QString& command, int wordLength);
// What the prompt says a request will touch, so it can't mislead: file tools the whole path
// (home as "~"), Bash its command as commandLine() gives it, a web address the host it asks
// first, then " · " and the address cut as commandLine() cuts, other tools their detail; all
// escaped as visibleText() does; none without anything to show.
std::optional<QString> requestLine(const AgentPermissionRequest& request, const QString& home,
                                   int wordLength = AgentPermissionRequest::detailLength);
// The same in full, for its tooltip: the path, the whole command, or every member by key.
QString requestTooltip(const AgentPermissionRequest& request, const QString& home);

// ---- Budgets -----------------------------------------------------------------------------------

QString countdown(const std::optional<QDateTime>& date, const QDateTime& now);
QString displayLabel(const QString& label);
QList<ClaudePlanUsage::Window> planUsage(std::optional<AgentSource> source, bool usageEnabled,
                                         const std::optional<ClaudePlanUsage>& usage,
                                         const std::optional<AgentStatus>& status);
std::optional<QString> usageHint(std::optional<AgentSource> source, bool usageEnabled,
                                 const std::optional<ClaudePlanUsage>& usage, const std::optional<QString>& lastError);
QString windowDetail(std::optional<AgentSource> source, const ClaudePlanUsage::Window& window, const QDateTime& now);
std::optional<QString> detailLine(std::optional<AgentSource> source, const std::optional<AgentStatus>& status,
                                  const QList<ClaudePlanUsage::Window>& windows, const std::optional<QString>& hint);
// A budget bar as drawn: label, share (none: a faint full bar), figure, fill and tooltip.
struct Bar {
    QString label;
    std::optional<double> fraction;
    QString value;
    QColor tint;
    QString detail;
    friend bool operator==(const Bar&, const Bar&) = default;
};
std::optional<Bar> planBar(std::optional<AgentSource> source, const QList<ClaudePlanUsage::Window>& windows,
                           const QColor& accent, const QDateTime& now);
std::optional<Bar> contextBar(const std::optional<AgentStatus>& status, const QColor& accent);

// ---- The panel -----------------------------------------------------------------------------------

// The pace of work from the token samples: 0.35 without growth in the last minute, else the
// growth ÷ 1500 between 0.15 and 1.
double intensity(const std::optional<AgentStatus>& status, const QDateTime& now);
// The empty state: no prompt, and no status or one without task, tokens and turns.
bool isEmpty(const std::optional<AgentStatus>& status, bool requestPending);
QString emptyHint(std::optional<AgentSource> source);

}  // namespace AgentViewRules
