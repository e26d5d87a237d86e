#include "shell/calendar/CallViews.h"

#include "foundation/VirtualScheduler.h"
#include "shell/stage/ExpandedIslandView.h"
#include "shell/kit/IslandTheme.h"
#include "support/AppModelHarness.h"
#include "support/KeptFlanks.h"

#include <QApplication>

#include <gtest/gtest.h>

using Session = CallSessionMonitor::Session;
using Provider = CallSessionMonitor::Provider;
using ControlKind = CallSessionMonitor::ControlKind;

namespace {

Session session(Provider provider, std::optional<bool> micMuted = std::nullopt,
                std::optional<bool> cameraOn = std::nullopt, std::optional<bool> sharing = std::nullopt,
                std::optional<std::int64_t> participants = std::nullopt)
{
    Session s;
    s.provider = provider;
    s.micMuted = micMuted;
    s.cameraOn = cameraOn;
    s.sharing = sharing;
    s.participants = participants;
    return s;
}

const Provider kZoom = Provider::zoom();
const Provider kMeet = Provider::googleMeet(QStringLiteral("com.google.Chrome"));

}  // namespace

TEST(CallViewText, ElapsedSubtitleAndStatus)
{
    const QDateTime start(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
    const struct {
        qint64 seconds;
        const char* text;
    } elapsed[] = {{-30, "0:00"}, {0, "0:00"}, {59, "0:59"}, {605, "10:05"}, {3725, "1:02:05"}};
    for (const auto& c : elapsed) EXPECT_EQ(callElapsedText(start, start.addSecs(c.seconds)), c.text) << c.seconds;

    const struct {
        Session session;
        const char* subtitle;
    } subtitles[] = {
        {session(kZoom), "Zoom"},
        {session(kMeet), "Google Meet"},
        {session(kZoom, {}, {}, {}, 1), "Zoom · just you"},
        {session(kZoom, {}, {}, {}, 3), "Zoom · 3 in call"},
        {session(kZoom, {}, {}, {}, 0), "Zoom · 0 in call"},
    };
    for (const auto& c : subtitles) EXPECT_EQ(callSubtitle(c.session), QString::fromUtf8(c.subtitle));

    // A live microphone outranks sharing; unknown says nothing.
    EXPECT_EQ(callStatusLabel(session(kZoom, false, {}, true))->text, "on air");
    EXPECT_EQ(callStatusLabel(session(kZoom, false))->color, IslandTheme::systemRed());
    EXPECT_EQ(callStatusLabel(session(kZoom, true, {}, true))->text, "sharing");
    EXPECT_FALSE(callStatusLabel(session(kZoom, std::nullopt, {}, false)).has_value());
    EXPECT_FALSE(callStatusLabel(session(kZoom)).has_value());
}

TEST(CallViewText, MicChipByMutedState)
{
    const struct {
        std::optional<bool> muted;
        CallChipLook look;
    } cases[] = {
        {std::nullopt, {"mic.fill", IslandTheme::white(0.85), "Mute"}},
        {false, {"mic.fill", IslandTheme::systemRed(), "Mute"}},
        {true, {"mic.slash.fill", IslandTheme::white(0.85), "Unmute"}},
    };
    for (const auto& c : cases) EXPECT_EQ(callMicChip(c.muted), c.look);
}

TEST(CallViewText, CardButtonsFollowTheSession)
{
    using Style = CallButtonStyle;
    const struct {
        const char* what;
        Session session;
        const char* micSymbol;
        const char* micCaption;
        Style mic;
        const char* videoSymbol;
        Style video;
        const char* shareCaption;
        Style share;
        bool shareAndLeaveWork;
    } cases[] = {
        {"all unknown", session(kZoom), "mic.fill", "Mic", Style::idle, "video.fill", Style::idle, "Share", Style::idle,
         true},
        {"live, camera off", session(kZoom, false, false, false), "mic.fill", "Mute", Style::active, "video.slash.fill",
         Style::idle, "Share", Style::idle, true},
        {"muted, camera on, sharing", session(kZoom, true, true, true), "mic.slash.fill", "Unmute", Style::idle,
         "video.fill", Style::active, "Stop Share", Style::active, true},
        // Meet's tab takes the microphone and camera shortcuts only.
        {"meet", session(kMeet, false, true), "mic.fill", "Mute", Style::active, "video.fill", Style::active, "Share",
         Style::idle, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto buttons = callButtons(c.session);
        EXPECT_EQ(buttons[0].kind, ControlKind::mic);
        EXPECT_EQ(buttons[0].symbol, c.micSymbol);
        EXPECT_EQ(buttons[0].caption, c.micCaption);
        EXPECT_EQ(buttons[0].style, c.mic);
        EXPECT_EQ(buttons[1].symbol, c.videoSymbol);
        EXPECT_EQ(buttons[1].style, c.video);
        EXPECT_EQ(buttons[2].caption, c.shareCaption);
        EXPECT_EQ(buttons[2].style, c.share);
        EXPECT_EQ(buttons[3].kind, ControlKind::leave);
        EXPECT_EQ(buttons[3].style, Style::destructive);
        EXPECT_TRUE(buttons[0].enabled && buttons[1].enabled);
        EXPECT_EQ(buttons[2].enabled, c.shareAndLeaveWork);
        EXPECT_EQ(buttons[3].enabled, c.shareAndLeaveWork);
    }
    EXPECT_EQ(callButtons(session(kZoom))[2].hint, "Opens Zoom to pick what to share");
    EXPECT_TRUE(callButtons(session(kZoom, {}, {}, true))[2].hint.isEmpty());
}

TEST(CallExpandedViewTest, FollowsTheMonitorAndTicksOnlyWhileShownWithACall)
{
    VirtualScheduler scheduler;
    CallSessionMonitor monitor(scheduler);
    CallExpandedView card(monitor, scheduler);
    card.resize(470, 160);
    card.show();
    EXPECT_FALSE(card.isTicking());
    EXPECT_FALSE(card.buttons()[0]->isVisible());

    Session call = session(kMeet, false);
    call.startedAt = scheduler.clock().wallNow();
    monitor.setActive(call);
    EXPECT_TRUE(card.isTicking());
    EXPECT_TRUE(card.buttons()[0]->isVisible());
    EXPECT_FALSE(card.buttons()[3]->isEnabled());  // Meet's leave is inert
    scheduler.advance(65);
    EXPECT_EQ(card.elapsedText(), "1:05");

    card.hide();
    EXPECT_FALSE(card.isTicking());
    scheduler.advance(10);
    EXPECT_EQ(card.elapsedText(), "1:05");
    card.show();
    EXPECT_EQ(card.elapsedText(), "1:15");

    monitor.setActive(std::nullopt);
    EXPECT_FALSE(card.isTicking());
    EXPECT_TRUE(card.elapsedText().isEmpty());
}

TEST(CompactCallIslandViewTest, LeaveChipIsInertForMeetWhoseTabTakesNoLeaveShortcut)
{
    AppModelHarness h;
    CallSessionMonitor& monitor = h.model.services().callMonitor();
    KeptFlanks flanks;
    CompactCallIslandView view(monitor, h.scheduler, flanks, 0);
    for (const auto& [provider, canLeave] : {std::pair{kZoom, true}, std::pair{kMeet, false}}) {
        monitor.setActive(session(provider));
        EXPECT_EQ(view.leaveChip()->isEnabled(), canLeave);
        EXPECT_EQ(view.leaveChip()->look().label, canLeave ? "Leave meeting" : "Leave from the Meet tab");
    }
}

// A failure shakes the control of its kind, once per new failure, and the control comes to rest
// in place after 0.4 s; the failure a view finds when it is made, a cleared failure and another
// control's failure shake nothing.
TEST(CallFailureShakeTest, OnlyNewFailuresOfItsControlShakeIt)
{
    AppModelHarness h;
    CallSessionMonitor& monitor = h.model.services().callMonitor();
    Session call = session(kZoom);
    call.failure = CallSessionMonitor::ControlFailure{ControlKind::mic, 1};
    monitor.setActive(call);
    KeptFlanks flanks;
    CompactCallIslandView compact(monitor, h.scheduler, flanks, 0);
    CallExpandedView card(monitor, h.scheduler);
    const auto shaking = [&] {
        std::vector<bool> result{compact.micChip()->shakeOffset() != 0, compact.leaveChip()->shakeOffset() != 0};
        for (CallCircleButton* button : card.buttons()) result.push_back(button->shakeOffset() != 0);
        return result;  // compact mic, compact leave, card mic, video, share, leave
    };
    const auto fail = [&](std::optional<CallSessionMonitor::ControlFailure> failure) {
        call.failure = failure;
        monitor.setActive(call);
        h.scheduler.advance(0.05);
    };
    using Failure = CallSessionMonitor::ControlFailure;

    h.scheduler.advance(0.05);
    EXPECT_EQ(shaking(), std::vector<bool>(6, false)) << "the failure found at the start";

    fail(Failure{ControlKind::mic, 2});
    EXPECT_EQ(shaking(), (std::vector<bool>{true, false, true, false, false, false}));
    double widest = 0;
    for (int frame = 0; frame < 30; ++frame) {
        h.scheduler.advance(FrameTicker::frameInterval);
        widest = std::max(widest, std::abs(compact.micChip()->shakeOffset()));
    }
    EXPECT_LE(widest, 4.0);
    EXPECT_GT(widest, 3.0);
    EXPECT_EQ(shaking(), std::vector<bool>(6, false)) << "at rest in place after the shake";
    EXPECT_EQ(h.scheduler.pendingCount(), 0u) << "nothing ticks at rest";

    fail(Failure{ControlKind::leave, 3});
    EXPECT_EQ(shaking(), (std::vector<bool>{false, true, false, false, false, true}));
    h.scheduler.advance(1);

    fail(Failure{ControlKind::share, 4});
    EXPECT_EQ(shaking(), (std::vector<bool>{false, false, false, false, true, false}));
    h.scheduler.advance(1);

    fail(std::nullopt);
    EXPECT_EQ(shaking(), std::vector<bool>(6, false)) << "a cleared failure";
}

TEST(IncomingCallActivityViewTest, AvatarInitialsAndBothButtonsPutTheCardAway)
{
    int dismissed = 0;
    IncomingCallActivityView card(std::nullopt, [&] { ++dismissed; });
    card.resize(470, 110);
    card.show();
    EXPECT_EQ(card.avatarText(), "IC");  // no call: the card's own "Incoming Call"
    const struct {
        const char* name;
        const char* avatar;
    } names[] = {{"Ada Byron King", "AB"}, {"ada lovelace", "al"}, {"", "?"}, {"   ", "?"}};
    for (const auto& c : names) {
        card.setCall(IncomingCall{c.name, "from iPhone"});
        EXPECT_EQ(card.avatarText(), c.avatar) << c.name;
    }
    for (QAbstractButton* button : {card.declineButton(), card.acceptButton()}) {
        const int before = dismissed;
        button->click();
        EXPECT_EQ(dismissed, before + 1);
    }
}

// The island's ringing card shows the model's call, and either button clears it and closes.
TEST(IncomingCallActivityViewTest, TheIslandsCardFollowsTheModelsCallAndPutsItAway)
{
    AppModelHarness h;
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "accept" : "decline");
        h.model.incomingCalls().show("Ada Byron King", "from iPhone");
        ASSERT_EQ(h.model.presentation(), island::IslandPresentation::expanded(island::IslandActivity::call));
        ExpandedIslandView expanded(h.model, h.scheduler);
        IncomingCallActivityView* card = expanded.findChild<IncomingCallActivityView*>();
        ASSERT_TRUE(card);
        EXPECT_EQ(card->avatarText(), "AB");
        h.model.incomingCalls().show("ada lovelace", "from iPhone");
        EXPECT_EQ(card->avatarText(), "al");
        (accept ? card->acceptButton() : card->declineButton())->click();
        EXPECT_FALSE(h.model.incomingCalls().call().has_value());
        EXPECT_NE(h.model.presentation().kind(), island::IslandPresentation::Kind::expanded);
    }
}
