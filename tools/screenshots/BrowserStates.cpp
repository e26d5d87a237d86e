#include "IslandRoom.h"

#include "platform/ActiveWindow.h"
#include "shell/island/CompactFlanks.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "shell/skins/BookmarkDock.h"
#include "shell/skins/BrowserExpandedView.h"
#include "shell/skins/SkinViews.h"
#include "shell/skins/TabCarousel.h"
#include "media/FocusTimerService.h"
#include "skins/FrontmostAppMonitor.h"

#include "ScreenshotPixels.h"
#include "ScreenshotText.h"

namespace screenshots {

namespace {

// The tabs of a browser window as its accessibility tree shows them, `front` the selected one;
// the page in front has its address.
AccessibleNode browserWindow(const QStringList& titles, const QStringList& addresses, int front)
{
    AccessibleNode strip;
    strip.role = AccessibleNode::Role::pageTabList;
    strip.states = AccessibleNode::showing;
    for (int i = 0; i < titles.size(); ++i) {
        AccessibleNode tab;
        tab.role = AccessibleNode::Role::pageTab;
        tab.name = titles[i];
        tab.states = AccessibleNode::showing | (i == front ? AccessibleNode::selected : 0u);
        tab.ref = QStringLiteral("c|/tab/%1").arg(i);
        strip.children.push_back(tab);
    }
    AccessibleNode page;
    page.role = AccessibleNode::Role::documentWeb;
    page.states = AccessibleNode::showing;
    page.text = addresses[front];
    AccessibleNode frame;
    frame.role = AccessibleNode::Role::frame;
    frame.states = AccessibleNode::active | AccessibleNode::showing;
    frame.children = {strip, page};
    return frame;
}

class BrowserStates final : public IslandRoom {
public:
    using IslandRoom::IslandRoom;

    QList<State> states() override
    {
        const IslandPresentation expanded = IslandPresentation::expanded(IslandActivity::skin);
        return {
            {"browser-compact",
             [this] {
                 model.closeExpanded();
                 pointAway();
                 chromeInFront();
             },
             IslandPresentation::compact(), compactSkinShows(true)},
            {"browser-compact-elapsed", [this] { settings.setBrowserCompactControlsEnabled(false); },
             IslandPresentation::compact(), compactSkinShows(false)},
            {"browser-expanded",
             [this] {
                 settings.setBrowserCompactControlsEnabled(true);
                 model.select(IslandActivity::skin);
             },
             expanded, expandedBrowserShows(false)},
            {"browser-carousel", [this] { readTabsByScript(); }, expanded, expandedBrowserShows(true)},
            // Tabs read through the accessibility tree, three of them visited in turn: each card has
            // its title, and the visited ones keep their pictures.
            {"browser-carousel-visited", [this] { visitTabs(); }, expanded, expandedBrowserShows(true)},
            // Browser control granted while the browser runs: it must start again once.
            {"browser-restart", [this] { grantWhileRunning(); }, expanded,
             [this](const QImage& shot) { return restartHintShows(shot); }},
            {"skin-no-active-app", [this] { leaveForTerminal(); }, expanded,
             [this](const QImage& shot) { return noActiveAppShows(shot); }},
        };
    }

private:
    BrowserExpandedView* browserView() const { return island.panel().findChild<BrowserExpandedView*>(); }

    // Chrome in front, its skin the browser's alone.
    void chromeInFront() const;
    // The browser takes scripts and answers with five tabs.
    void readTabsByScript() const;
    // The browser read through its accessibility tree, three tabs visited in turn.
    void visitTabs() const;
    // Another Chrome process in front, started before browser control was granted.
    void grantWhileRunning() const;
    // A terminal in front: the island closes as the skin's app leaves, and opens on the skin again.
    void leaveForTerminal() const;

    // The compact skin: the browser's name on the left, and on the right its tab buttons when
    // `buttons`, else the time it has been in front.
    ContentCheck compactSkinShows(bool buttons) const;
    // The expanded skin: its buttons and bookmarks, and the tab carousel when `carousel`, else
    // the note that tabs can't be read and the window's title.
    ContentCheck expandedBrowserShows(bool carousel) const;
    QString restartHintShows(const QImage& shot) const;
    QString noActiveAppShows(const QImage& shot) const;
};

void BrowserStates::chromeInFront() const
{
    // No coding agent left by the agent states: the skin is the browser's alone.
    resetAgents();
    model.services().focusTimer().reset(25);
    model.services().frontmostApp().start();
    frontWindow.activate(WindowIdentity{"Google-chrome", "google-chrome", 4242},
                         QStringLiteral("Quarterly plan - Google Docs - Google Chrome"), 77);
}

void BrowserStates::readTabsByScript() const
{
    browserScripts.available = true;
    browserScripts.answer = [](const QString&) {
        return ScriptResult::success(
            QStringLiteral("3\x1e"
                           "Inbox\x1f"
                           "Docs\x1f"
                           "Plan\x1f"
                           "News\x1f"
                           "Maps\x1e"
                           "https://mail.example.com/\x1fhttps://docs.example.com/\x1fhttps://www.plan.example.com/\x1f"
                           "https://news.example.org/\x1fhttps://maps.example.com/"));
    };
    model.services().frontmostApp().lastBrowserFetch.reset();
    model.services().frontmostApp().refreshBrowserState();
}

void BrowserStates::visitTabs() const
{
    browserScripts.available = false;
    model.services().browser().setAccessibleApps(&browserTrees);
    const QStringList titles{"Inbox - Mail", "Quarterly plan - Google Docs", "Release notes", "Weather in Lisbon",
                             "Maps"};
    const QStringList addresses{"https://mail.example.com/", "https://docs.example.com/plan",
                                "https://notes.example.org/"};
    for (const int front : {0, 2, 1}) {
        browserTrees.reads[4242] = {AccessibleRead::Outcome::read, browserWindow(titles, addresses, front)};
        model.services().frontmostApp().lastBrowserFetch.reset();
        model.services().frontmostApp().refreshBrowserState();
        wait(100);
        // Captures still held from before are of pages no longer in front: dropped.
        while (browserPictures.finishCapture()) {
        }
        wait(1300);
    }
}

void BrowserStates::grantWhileRunning() const
{
    browserTrees.reads[4343] = {AccessibleRead::Outcome::noTree, std::nullopt};
    permissions.browserControl = true;
    emit permissions.changed();
    frontWindow.activate(WindowIdentity{"Google-chrome", "google-chrome", 4343},
                         QStringLiteral("Release notes - Google Chrome"), 79);
}

void BrowserStates::leaveForTerminal() const
{
    permissions.browserControl = false;
    frontWindow.activate(WindowIdentity{"XTerm", "xterm", 5151}, QStringLiteral("Terminal"), 78);
    wait(100);
    model.select(IslandActivity::skin);
}

ContentCheck BrowserStates::compactSkinShows(bool buttons) const
{
    return [=, this](const QImage& shot) {
        CompactSkinIslandView* view = shownBeside<CompactSkinIslandView>(island.panel());
        if (!view) return QStringLiteral("no browser skin beside the notch");
        const QRect right = onScreen(view->flanks()->rightSide());
        const QRect left = onScreen(view->flanks()->leftSide()).adjusted(0, -8, 0, 8);
        if (!textShows(shot, left, model.services().frontmostApp().app()->name, IslandLabel::font(13, QFont::DemiBold),
                       IslandTheme::primary()))
            return QStringLiteral("the left flank at %1 does not name the browser").arg(describe(left));
        if (buttons) return namesShow({"Previous tab", "Next tab", "New tab"})(shot);
        // The time in fixed digit cells and the tint dot: light pixels on the right flank.
        for (const IslandLabel* label : view->flanks()->rightSide()->findChildren<IslandLabel*>()) {
            if (label->text().contains(u':') &&
                countPixels(shot, right, [](QRgb p) { return lightness(p) > 120; }) > 25)
                return QString();
        }
        return QStringLiteral("the right flank at %1 shows no elapsed time").arg(describe(right));
    };
}

ContentCheck BrowserStates::expandedBrowserShows(bool carousel) const
{
    return [=, this](const QImage& shot) {
        BrowserExpandedView* view = browserView();
        if (!view) return QStringLiteral("no browser view");
        if (const QString wrong = namesShow({"New Tab", "Reload", "Copy Link", "Add to Google-chrome bookmarks"})(shot);
            !wrong.isEmpty())
            return wrong;
        if (!view->dock()->isVisible() || view->dock()->items().size() != 5)
            return QStringLiteral("the dock holds %1 bookmarks").arg(view->dock()->items().size());
        if (carousel) {
            if (!view->carousel()->isVisible()) return QStringLiteral("no carousel");
            const QRect frame = onScreen(view->carousel());
            const int border = countPixels(shot, frame, [](QRgb p) { return lightness(p) > 60; });
            return border < 200
                       ? QStringLiteral("the carousel at %1 shows %2 light pixels").arg(describe(frame)).arg(border)
                       : QString();
        }
        const QRect row = onScreen(view).adjusted(0, 30, 0, 0);
        if (!textShows(shot, row, QStringLiteral("Tabs can't be read on this desktop"),
                       IslandLabel::font(11, QFont::Medium), IslandTheme::white(0.4)))
            return QStringLiteral("no \"Tabs can't be read on this desktop\"");
        if (!textShows(shot, row, QStringLiteral("Quarterly plan - Google Docs"),
                       IslandLabel::font(12, QFont::DemiBold), IslandTheme::white(0.85)))
            return QStringLiteral("no window title");
        return QString();
    };
}

QString BrowserStates::restartHintShows(const QImage& shot) const
{
    BrowserExpandedView* view = browserView();
    if (!view) return QStringLiteral("no browser view");
    const QString hint =
        QStringLiteral("Restart %1 once to list its tabs").arg(model.services().frontmostApp().app()->name);
    return textShows(shot, onScreen(view).adjusted(0, 30, 0, 0), hint, IslandLabel::font(11, QFont::Medium),
                     IslandTheme::white(0.4))
               ? QString()
               : QStringLiteral("no \"%1\"").arg(hint);
}

QString BrowserStates::noActiveAppShows(const QImage& shot) const
{
    const QRect frame = island.currentIslandFrame().toRect();
    return textShows(shot, frame, QStringLiteral("No active app"), IslandLabel::font(12, QFont::DemiBold),
                     IslandTheme::white(0.45))
               ? QString()
               : QStringLiteral("no \"No active app\"");
}

}  // namespace

std::unique_ptr<IslandRoom> browserStates(const IslandRig& rig) { return std::make_unique<BrowserStates>(rig); }

}  // namespace screenshots
