#include "skins/unported/BrowserScripts.h"

#include "skins/unported/BrowserScriptRunner.h"

#include <QStringList>

namespace {

const QString kSafari = QStringLiteral("com.apple.Safari");

// `text` inside a script's double-quoted string.
QString quoted(QString text)
{
    text.replace(u'\\', QLatin1String("\\\\"));
    text.replace(u'"', QLatin1String("\\\""));
    return u'"' + text + u'"';
}

QString targetLine(const QString& bundleID) { return QStringLiteral("tell application id ") + quoted(bundleID); }

bool isDecimalInteger(const QString& text)
{
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') return false;
    }
    return true;
}

}  // namespace

BrowserController::Dialect BrowserController::dialectFor(const QString& bundleID)
{
    return bundleID == kSafari || bundleID == QLatin1String("com.apple.SafariTechnologyPreview") ? Dialect::safari
                                                                                                 : Dialect::chromium;
}

QString BrowserController::tabListScript(const QString& bundleID)
{
    const bool safari = dialectFor(bundleID) == Dialect::safari;
    const QStringList lines{
        targetLine(bundleID),
        QStringLiteral("  set aw to front window"),
        safari ? QStringLiteral("  set ai to index of current tab of aw")
               : QStringLiteral("  set ai to active tab index of aw"),
        QStringLiteral("  set titleList to {}"),
        QStringLiteral("  set urlList to {}"),
        QStringLiteral("  repeat with t in tabs of aw"),
        safari ? QStringLiteral("    set end of titleList to (name of t)")
               : QStringLiteral("    set end of titleList to (title of t)"),
        QStringLiteral("    set end of urlList to (URL of t)"),
        QStringLiteral("  end repeat"),
        QStringLiteral("  set AppleScript's text item delimiters to (character id 31)"),
        QStringLiteral("  return (ai as text) & (character id 30) & (titleList as text) & (character id 30) & "
                       "(urlList as text)"),
        QStringLiteral("end tell"),
    };
    return lines.join(u'\n');
}

QString BrowserController::tabSwitchScript(const QString& bundleID, qint64 index)
{
    const QString number = QString::number(index);
    if (dialectFor(bundleID) == Dialect::safari) {
        return targetLine(bundleID) + QStringLiteral(" to tell front window to set current tab to tab ") + number;
    }
    return targetLine(bundleID) + QStringLiteral(" to set active tab index of front window to ") + number;
}

QString BrowserController::newTabScript(const QString& bundleID, const QString& url)
{
    // Only the two characters that could end or escape the string are encoded; the rest of
    // the URL reaches the browser as stored.
    QString escaped = url;
    escaped.replace(u'\\', QLatin1String("%5C"));
    escaped.replace(u'"', QLatin1String("%22"));
    const QString properties = QStringLiteral("make new tab with properties {URL:\"") + escaped + QStringLiteral("\"}");
    if (dialectFor(bundleID) == Dialect::safari) {
        return targetLine(bundleID) + QStringLiteral(" to tell front window to set current tab to (") + properties +
               u')';
    }
    return targetLine(bundleID) + QStringLiteral(" to tell front window to ") + properties;
}

std::optional<BrowserState> BrowserController::parseTabList(const QString& answer)
{
    const QString text = answer.trimmed();
    if (text.isEmpty()) return std::nullopt;
    const QStringList pieces = text.split(kPieceSeparator);
    if (pieces.size() < 3) return std::nullopt;
    if (!isDecimalInteger(pieces[0])) return std::nullopt;
    bool ok = false;
    const qint64 active = pieces[0].toLongLong(&ok);
    if (!ok) return std::nullopt;

    return stateFrom(active, pieces[1].split(kItemSeparator), pieces[2].split(kItemSeparator));
}

void BrowserController::readState(BrowserScriptRunner& runner, const QString& bundleID, QObject* context,
                                  std::function<void(std::optional<BrowserState>)> done)
{
    runner.runAsync(tabListScript(bundleID), context, [done = std::move(done)](const ScriptResult& result) {
        if (!done) return;
        done(result.ok() ? parseTabList(*result.text) : std::nullopt);
    });
}

void BrowserController::activateTabPrecise(BrowserScriptRunner& runner, const QString& bundleID, qint64 index)
{
    runner.fireAndForget(tabSwitchScript(bundleID, index));
}

bool ScriptRunnerBrowser::isAvailable() const { return runner_.isAvailable(); }

void ScriptRunnerBrowser::readState(const QString& bundleID, QObject* context, StateDone done)
{
    BrowserController::readState(runner_, bundleID, context, std::move(done));
}

void ScriptRunnerBrowser::activateTab(const QString& bundleID, qint64 index)
{
    BrowserController::activateTabPrecise(runner_, bundleID, index);
}
