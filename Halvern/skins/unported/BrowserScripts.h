#pragma once

#include "skins/BrowserController.h"
#include "skins/ScriptedBrowser.h"

#include <QChar>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class BrowserScriptRunner;

// The script half of the browser controller: the scripts that read and steer the front window
// of a browser that takes scripts from other programs (the other desktop system's), and the
// parsing of their answer. The scripts and the parsing are pure; reading and switching go through
// the runner. No browser on this desktop takes such scripts, so the app never runs them.
namespace BrowserController {

enum class Dialect { safari, chromium };

// Safari's dialect for both Safari builds, the Chromium family's for every other browser.
Dialect dialectFor(const QString& bundleID);

// The separators of the answer of the tab-list script: between titles (or URLs), and between
// the three pieces. Control characters no page title or URL carries.
inline constexpr QChar kItemSeparator = QChar(0x1F);
inline constexpr QChar kPieceSeparator = QChar(0x1E);

// The script that answers "<active index>␞<titles joined by ␟>␞<URLs joined by ␟>".
QString tabListScript(const QString& bundleID);
// The script that makes tab `index` (1-based) the front window's active tab.
QString tabSwitchScript(const QString& bundleID, qint64 index);
// The script that opens `url` in a new tab of the front window (in Safari also made current).
// `\` and `"` in the URL are percent-encoded, so the URL never ends the script's string.
QString newTabScript(const QString& bundleID, const QString& url);

// The tab-list answer as a state; none when it is not in the wire format (fewer than three
// pieces, or a first piece that is not a decimal integer in the 64-bit range).
std::optional<BrowserState> parseTabList(const QString& answer);

// Reads the tabs of `bundleID`'s front window; `done` gets the state, or none when the script
// failed or its answer did not parse, on a later turn and only while `context` exists.
void readState(BrowserScriptRunner& runner, const QString& bundleID, QObject* context,
               std::function<void(std::optional<BrowserState>)> done);
// Switches to tab `index`; returns at once and learns nothing of the outcome.
void activateTabPrecise(BrowserScriptRunner& runner, const QString& bundleID, qint64 index);

}  // namespace BrowserController

// A scripted browser whose scripts go through `runner`, which outlives it.
class ScriptRunnerBrowser final : public ScriptedBrowser {
public:
    explicit ScriptRunnerBrowser(BrowserScriptRunner& runner)
        : runner_(runner)
    {
    }
    bool isAvailable() const override;
    void readState(const QString& bundleID, QObject* context, StateDone done) override;
    void activateTab(const QString& bundleID, qint64 index) override;

private:
    BrowserScriptRunner& runner_;
};
