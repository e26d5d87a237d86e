#include "calendar/unported/MeetController.h"

#include "foundation/VirtualScheduler.h"

#include <QLoggingCategory>
#include <QStringList>

#include <gtest/gtest.h>

using State = MeetController::State;
using Probe = MeetController::Probe;
using CallTab = MeetController::CallTab;

TEST(MeetState, DecodesThePageReportAndTreatsOddValuesAsUnknown)
{
    const auto inCall = [](auto change) {
        State state;
        state.inCall = true;
        state.sharing = false;
        change(state);
        return state;
    };
    const auto nothing = [](State&) {};
    const struct {
        const char* json;
        std::optional<State> state;
    } cases[] = {
        {R"({"inCall":false})", State{}},
        {R"({"micMuted":"true","title":"Sync"})", State{}},  // no "inCall": not in a call, nothing read
        {R"({"inCall":"true","micMuted":"true"})", State{}},
        {R"({"inCall":1})", State{}},
        {R"({"inCall":true})", inCall(nothing)},
        {R"({"inCall":true,"micMuted":"true"})", inCall([](State& s) { s.micMuted = true; })},
        {R"({"inCall":true,"micMuted":"false"})", inCall([](State& s) { s.micMuted = false; })},
        {R"({"inCall":true,"micMuted":true})", inCall(nothing)},  // a flag must come as text
        {R"({"inCall":true,"micMuted":"yes"})", inCall(nothing)},
        {R"({"inCall":true,"camMuted":"true"})", inCall([](State& s) { s.cameraOn = false; })},
        {R"({"inCall":true,"camMuted":"false"})", inCall([](State& s) { s.cameraOn = true; })},
        {R"({"inCall":true,"camMuted":null})", inCall(nothing)},
        {R"({"inCall":true,"sharing":true})", inCall([](State& s) { s.sharing = true; })},
        {R"({"inCall":true,"sharing":"true"})", inCall(nothing)},
        {R"({"inCall":true,"participants":12})", inCall([](State& s) { s.participants = 12; })},
        {R"({"inCall":true,"participants":"12"})", inCall([](State& s) { s.participants = 12; })},
        {R"({"inCall":true,"participants":"+7"})", inCall([](State& s) { s.participants = 7; })},
        {R"({"inCall":true,"participants":"-3"})", inCall([](State& s) { s.participants = -3; })},
        {R"({"inCall":true,"participants":"x"})", inCall(nothing)},
        {R"({"inCall":true,"participants":""})", inCall(nothing)},
        {R"({"inCall":true,"participants":"+"})", inCall(nothing)},
        {R"({"inCall":true,"participants":" 4"})", inCall(nothing)},
        {R"({"inCall":true,"participants":"99999999999999999999"})", inCall(nothing)},
        {R"({"inCall":true,"participants":2.5})", inCall(nothing)},
        {R"({"inCall":true,"participants":1e300})", inCall(nothing)},
        {R"({"inCall":true,"participants":true})", inCall(nothing)},
        {R"({"inCall":true,"title":"Weekly sync"})", inCall([](State& s) { s.title = "Weekly sync"; })},
        {R"({"inCall":true,"title":42})", inCall(nothing)},
        {R"([{"inCall":true}])", std::nullopt},
        {R"("inCall")", std::nullopt},
        {"", std::nullopt},
        {R"({"inCall":true)", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(MeetController::stateFromAnswer(c.json), c.state) << c.json;
}

TEST(MeetProbe, AnswersTellAStateANoTabOrNothingReadable)
{
    State bareCall;
    bareCall.inCall = true;
    bareCall.sharing = false;
    const struct {
        std::optional<QString> answer;
        Probe probe;
    } cases[] = {
        {std::nullopt, Probe::unreadable()},
        {"", Probe::unreadable()},
        {"N|", Probe::noTab()},
        {"N|anything", Probe::noTab()},
        {"T|", Probe::unreadable()},  // the tab is there but its page ran no script
        {"T|{\"inCall\":true}", Probe::of(bareCall)},
        {"T|{\"inCall\":false}", Probe::of(State{})},
        {"T|not json", Probe::unreadable()},
        {"T|[1]", Probe::unreadable()},
        {"t|{\"inCall\":true}", Probe::unreadable()},
        {"{\"inCall\":true}", Probe::unreadable()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MeetController::probeFromAnswer(c.answer), c.probe) << c.answer.value_or("(none)").toStdString();
    EXPECT_NE(Probe::of(bareCall), Probe::of(State{}));
}

TEST(MeetTabList, TheFirstCallLineGivesTheTabAndItsTitleUpToATab)
{
    const QString chrome = QStringLiteral("com.google.Chrome");
    const QString call = QStringLiteral("https://meet.google.com/abc-defg-hij");
    const struct {
        QString answer;
        std::optional<CallTab> tab;
    } cases[] = {
        {"", std::nullopt},
        {call + "\tMeet - Weekly sync\n", CallTab{chrome, call, "Meet - Weekly sync"}},
        {call + "\n", CallTab{chrome, call, ""}},  // no TAB: no title
        {call, CallTab{chrome, call, ""}},
        {call + "\tSync\twith\ttabs\n", CallTab{chrome, call, "Sync"}},
        {"https://meet.google.com/landing\tMeet\n\tOrphan title\n" + call + "?authuser=1\tSecond\n" + call +
             "\tThird\n",
         CallTab{chrome, call + "?authuser=1", "Second"}},
        {"https://meet.google.com/new\tMeet\nhttps://example.org/abc-defg-hij\tElsewhere\n", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MeetController::callTabFromList(chrome, c.answer), c.tab) << c.answer.toStdString();
}

TEST(MeetTabList, EarlierBrowsersWinAndSilentOnesArePassedOver)
{
    const QString first = QStringLiteral("https://meet.google.com/abc-defg-hij");
    const QString second = QStringLiteral("https://meet.google.com/klm-nopq-rst");
    const QList<MeetController::TabListAnswer> answers = {
        {"ai.perplexity.comet", std::nullopt},
        {"com.google.Chrome", QString()},
        {"com.brave.Browser", "https://meet.google.com/landing\tMeet\n"},
        {"com.microsoft.edgemac", first + "\tOne\n"},
        {"com.vivaldi.Vivaldi", second + "\tTwo\n"},
    };
    EXPECT_EQ(MeetController::firstCall(answers), (CallTab{"com.microsoft.edgemac", first, "One"}));
    EXPECT_EQ(MeetController::firstCall(answers.mid(0, 3)), std::nullopt);

    QStringList order;
    for (const auto& browser : MeetController::supported()) order << browser.bundleID;
    EXPECT_EQ(order, (QStringList{"ai.perplexity.comet", "com.google.Chrome", "com.brave.Browser",
                                  "com.microsoft.edgemac", "company.thebrowser.Browser", "com.vivaldi.Vivaldi"}));
}

namespace {

// Reads a script string literal that starts at `at` (a double quote) as the script language
// does: a backslash takes the next character as it is. Gives the text and where the literal
// ended, or none when it never closes.
std::optional<std::pair<QString, qsizetype>> readLiteral(const QString& source, qsizetype at)
{
    QString text;
    for (qsizetype i = at + 1; i < source.size(); ++i) {
        if (source.at(i) == u'\\') {
            if (++i == source.size()) return std::nullopt;
            text += source.at(i);
        } else if (source.at(i) == u'"') {
            return std::make_pair(text, i + 1);
        } else {
            text += source.at(i);
        }
    }
    return std::nullopt;
}

}  // namespace

TEST(MeetScriptEscaping, QuotesAndBackslashesStayInsideTheLiteral)
{
    const struct {
        QString value;
        QString escaped;
    } cases[] = {
        {"abc-defg-hij", "abc-defg-hij"},
        {"a\"b", "a\\\"b"},
        {"a\\b", "a\\\\b"},
        {"\\\"", "\\\\\\\""},  // backslashes first, so the quote's own backslash is not doubled
        {"tail\\", "tail\\\\"},
        {"\" & (do shell script \"x\") & \"", "\\\" & (do shell script \\\"x\\\") & \\\""},
        {"", ""},
    };
    for (const auto& c : cases) {
        const QString escaped = MeetController::escapedForScript(c.value);
        EXPECT_EQ(escaped, c.escaped) << c.value.toStdString();
        const QString source = "if u contains \"" + escaped + "\" then";
        const auto literal = readLiteral(source, source.indexOf(u'"'));
        ASSERT_TRUE(literal) << c.value.toStdString();
        EXPECT_EQ(literal->first, c.value);
        EXPECT_EQ(source.mid(literal->second), QStringLiteral(" then"));
    }
}

namespace {

// A browser's menu bar: "File" (first item "New Tab") and "View" › "Developer" › "View Source",
// "Allow JavaScript from Apple Events". Pressing the setting's item flips its tick, as the
// browser does.
struct BrowserMenus {
    AccessibleElement::Ptr application = std::make_shared<AccessibleElement>();
    AccessibleElement::Ptr fileBarItem, viewBarItem, newTab, developer, viewSource, allowJS;

    explicit BrowserMenus(bool ticked)
    {
        const auto element = [](QString title, std::vector<AccessibleElement::Ptr> children = {}) {
            auto made = std::make_shared<AccessibleElement>();
            made->role = QStringLiteral("AXMenuItem");
            made->title = std::move(title);
            made->children = std::move(children);
            made->pressable = true;
            return made;
        };
        const auto menu = [](std::vector<AccessibleElement::Ptr> items) {
            auto made = std::make_shared<AccessibleElement>();
            made->role = QStringLiteral("AXMenu");
            made->children = std::move(items);
            return made;
        };
        newTab = element("New Tab");
        viewSource = element("View Source");
        allowJS = element("Allow JavaScript from Apple Events");
        allowJS->menuItemMarkChar = ticked ? QStringLiteral("\u2713") : QString();
        allowJS->onPress = [](AccessibleElement& item) {
            item.menuItemMarkChar = item.isTicked() ? QString() : QStringLiteral("\u2713");
        };
        developer = element("Developer", {menu({viewSource, allowJS})});
        fileBarItem = element("File", {menu({newTab})});
        viewBarItem = element("View", {menu({element("Reload"), developer})});
        application->menuBar = menu({fileBarItem, viewBarItem});
    }

    std::vector<int> presses() const
    {
        return {fileBarItem->presses, viewBarItem->presses, newTab->presses,
                developer->presses,   viewSource->presses,  allowJS->presses};
    }
};

}  // namespace

TEST(MeetEnableJS, TheMenuWalkSwitchesTheSettingOnAndNeverOff)
{
    BrowserMenus off(false);
    EXPECT_TRUE(MeetController::pressAllowJSMenuItem(*off.application));
    // The menu bar item opens and closes around the Developer item and the setting.
    EXPECT_EQ(off.presses(), (std::vector<int>{0, 2, 0, 1, 0, 1}));
    EXPECT_TRUE(off.allowJS->isTicked());

    // Asked again (the caller's JavaScript check failed for another reason): already on, so
    // nothing is pressed and the setting stays on.
    EXPECT_FALSE(MeetController::pressAllowJSMenuItem(*off.application));
    EXPECT_EQ(off.presses(), (std::vector<int>{0, 2, 0, 1, 0, 1}));
    EXPECT_TRUE(off.allowJS->isTicked());

    BrowserMenus on(true);
    EXPECT_FALSE(MeetController::pressAllowJSMenuItem(*on.application));
    EXPECT_EQ(on.presses(), (std::vector<int>(6, 0)));
    EXPECT_TRUE(on.allowJS->isTicked());
}

TEST(MeetEnableJS, MissingOrUnreadableMenusPressNothing)
{
    AccessibleElement noMenuBar;
    EXPECT_FALSE(MeetController::pressAllowJSMenuItem(noMenuBar));

    BrowserMenus renamed(false);
    renamed.developer->title = QStringLiteral("developer tools");  // titles are matched case-sensitively
    EXPECT_FALSE(MeetController::pressAllowJSMenuItem(*renamed.application));
    EXPECT_EQ(renamed.presses(), (std::vector<int>(6, 0)));

    // An item that no longer answers is not pressed on the chance that it is unticked.
    BrowserMenus gone(false);
    gone.allowJS->alive = false;
    EXPECT_FALSE(MeetController::pressAllowJSMenuItem(*gone.application));
    EXPECT_EQ(gone.presses(), (std::vector<int>(6, 0)));
}

TEST(UnavailableMeetController, AnswersNothingLaterAndSaysSoOnce)
{
    static QStringList lines;
    lines.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& message) {
            if (QLatin1String(context.category) == QLatin1String("com.ardwent.halvern.calls")) lines << message;
        });

    VirtualScheduler scheduler;
    UnavailableMeetController meet(scheduler);
    const QString chrome = QStringLiteral("com.google.Chrome");
    const QString code = QStringLiteral("abc-defg-hij");
    int answers = 0;
    int nonEmpty = 0;
    const auto boolean = [&](bool value) { ++answers, nonEmpty += value; };
    meet.findCall([&](std::optional<CallTab> tab) { ++answers, nonEmpty += tab.has_value(); });
    meet.isJSEnabled(chrome, boolean);
    meet.enableJS(MeetController::supported().at(1), boolean);
    meet.readState(chrome, code, [&](std::optional<State> state) { ++answers, nonEmpty += state.has_value(); });
    meet.probe(chrome, code, [&](Probe probe) { ++answers, nonEmpty += probe != Probe::unreadable(); });
    meet.toggleMic(chrome, code, boolean);
    meet.toggleCamera(chrome, code, boolean);
    meet.toggleShare(chrome, code, true, boolean);
    meet.leave(chrome, code, boolean);
    EXPECT_EQ(answers, 0);  // never within the call

    scheduler.runPending();
    qInstallMessageHandler(previous);
    EXPECT_EQ(answers, 9);
    EXPECT_EQ(nonEmpty, 0);
    EXPECT_EQ(lines.size(), 1);
}
