#include "support/AppModelHarness.h"

#include "agents/AgentStatus.h"
#include "calendar/CallSessionMonitor.h"
#include "dictation/TranscriptionService.h"
#include "media/FocusTimerService.h"
#include "media/MediaRemoteService.h"
#include "notifications/NotificationInboxService.h"
#include "sensing/DownloadsMonitor.h"
#include "sensing/PrivacyUseMonitor.h"
#include "skins/FrontmostAppMonitor.h"
#include "tray/CloudShareService.h"

#include <gtest/gtest.h>

#include <functional>

using A = island::IslandActivity;
using P = island::IslandPresentation;
using C = CompactAccessory;

namespace {

void runAgentInBackground(AppModel& model)
{
    AgentStatus status{};
    status.source = AgentSource::claude;
    model.services().frontmostApp().setRunningAgent(status);
}

void bringToFront(AppModel& model, const QString& bundleID, const QString& name)
{
    model.services().frontmostApp().setApp(FrontmostApp{bundleID, name, 42, {}});
}

}  // namespace

TEST(AppModelAccessory, PrecedenceTable)
{
    using Setup = std::function<void(AppModelHarness&)>;
    struct Row {
        const char* name;
        Setup setup;
        C expected;
    };
    const Row rows[] = {
        {"nothing", [](auto&) {}, C::none},
        {"lock beats everything",
         [](auto& h) {
             startCall(h.model);
             h.model.services().inbox().insert(IslandNotification{});
             h.model.setScreenLocked(true);
         },
         C::locked},
        {"onboarding hides a call",
         [](auto& h) {
             startCall(h.model);
             h.model.greetings().setOnboardingProgress(0.2);
         },
         C::none},
        {"call", [](auto& h) { startCall(h.model); }, C::call},
        {"call with controls off",
         [](auto& h) {
             h.settings.setMeetingControlsEnabled(false);
             startCall(h.model);
         },
         C::none},
        {"dictation", [](auto& h) { h.model.services().transcription().setListening(true); }, C::transcribe},
        {"inbox beats a Caps Lock flash",
         [](auto& h) {
             h.model.services().inbox().insert(IslandNotification{});
             h.model.flashCapsLock(true);
         },
         C::notifications},
        {"tray flash beats Caps Lock",
         [](auto& h) {
             h.model.flashCapsLock(true);
             h.model.flashTrayCapture(TrayItem{});
         },
         C::tray},
        {"Focus flash beats update",
         [](auto& h) {
             h.model.flashUpdate("2.0");
             h.model.flashDND(true);
         },
         C::dnd},
        {"update flash", [](auto& h) { h.model.flashUpdate("2.0"); }, C::updateAvailable},
        {"camera in use", [](auto& h) { h.useCaptureDevices(true, false); }, C::privacy},
        {"privacy indicators off",
         [](auto& h) {
             h.settings.setPrivacyIndicatorsEnabled(false);
             h.useCaptureDevices(false, true);
         },
         C::none},
        {"upload",
         [](auto& h) { h.model.services().cloudShare().setPhase(CloudShareService::Phase::uploading("a.pdf", 0.5)); },
         C::upload},
        {"download",
         [](auto& h) {
             h.model.services().downloads().setActive(DownloadProgress{1024, 1});
         },
         C::download},
        {"music", [](auto& h) { playMusic(h.model); }, C::media},
        {"music with media off",
         [](auto& h) {
             h.settings.setMediaEnabled(false);
             playMusic(h.model);
         },
         C::none},
        {"timer", [](auto& h) { h.model.services().focusTimer().start(25); }, C::timer},
        {"browser skin", [](auto& h) { bringToFront(h.model, "org.mozilla.firefox", "Firefox"); }, C::skin},
        {"browser skin with timer",
         [](auto& h) {
             bringToFront(h.model, "org.mozilla.firefox", "Firefox");
             h.model.services().focusTimer().start(25);
         },
         C::timer},
        {"browser in full screen",
         [](auto& h) {
             bringToFront(h.model, "org.mozilla.firefox", "Firefox");
             h.model.services().frontmostApp().setFullscreen(true);
         },
         C::none},
        {"agent beats music by default",
         [](auto& h) {
             playMusic(h.model);
             runAgentInBackground(h.model);
         },
         C::agent},
        {"music preferred",
         [](auto& h) {
             h.settings.setAmbientPreference(AmbientPreference::media);
             playMusic(h.model);
             runAgentInBackground(h.model);
         },
         C::media},
        {"suppressed background agent",
         [](auto& h) {
             h.settings.setAgentBackgroundSuppressedIDs({"com.anthropic.claudefordesktop"});
             playMusic(h.model);
             runAgentInBackground(h.model);
         },
         C::media},
    };
    for (const Row& row : rows) {
        AppModelHarness h;
        row.setup(h);
        h.model.refreshCompactAccessory();
        EXPECT_EQ(h.model.compactAccessory(), row.expected)
            << row.name << ": got " << accessoryName(h.model.compactAccessory());
    }
}

TEST(AppModelAccessory, DemotedCallChipShowsTheAmbientAccessoryUntilTheCallEnds)
{
    AppModelHarness h;
    startCall(h.model);
    h.model.setCallChipDemoted(true);
    h.model.refreshCompactAccessory();
    EXPECT_EQ(h.model.compactAccessory(), C::call) << "no ambient accessory to swap in";
    EXPECT_FALSE(h.model.canSwapCallChipForAmbient());

    playMusic(h.model);
    h.model.refreshCompactAccessory();
    EXPECT_EQ(h.model.compactAccessory(), C::media);
    EXPECT_TRUE(h.model.canSwapCallChipForAmbient());

    h.model.services().callMonitor().setActive(std::nullopt);
    h.model.refreshCompactAccessory();
    startCall(h.model);
    h.model.refreshCompactAccessory();
    EXPECT_EQ(h.model.compactAccessory(), C::call) << "the demotion ended with the call";
}

TEST(AppModelAccessory, FlankWidthsArePaddedAndKeptWithinAPoint)
{
    AppModelHarness h;
    const FlankKey key = FlankKey::accessory(C::media);
    h.model.reportFlankWidths(key, 30, 170);
    EXPECT_EQ(h.model.measuredFlanks().at(key), (FlankPair{57, 169}));
    int changes = 0;
    QObject::connect(&h.model, &AppModel::measuredFlanksChanged, [&] { ++changes; });
    h.model.reportFlankWidths(key, 29.5, 200);
    EXPECT_EQ(changes, 0);
    h.model.reportFlankWidths(key, 10, 170);
    EXPECT_EQ(h.model.measuredFlanks().at(key), (FlankPair{49, 169}));
    h.model.reportFlankWidths(FlankKey::hud(A::volume), 30, 30);
    EXPECT_EQ(h.model.measuredFlanks().at(FlankKey::hud(A::volume)), (FlankPair{58, 58}));

    h.model.setUsesNotchAttachedShape(false);
    h.model.reportFlankWidths(key, 30, 170);
    EXPECT_EQ(h.model.measuredFlanks().at(key), (FlankPair{48, 160}));
}

TEST(AppModelAccessory, IslandFlanksFollowThePresentation)
{
    AppModelHarness h;
    playMusic(h.model);
    h.model.refreshCompactAccessory();
    h.model.reportFlankWidths(FlankKey::accessory(C::media), 30, 30);
    h.model.reportFlankWidths(FlankKey::hud(A::volume), 50, 50);
    EXPECT_EQ(h.model.islandFlanks(), (FlankPair{57, 57}));
    EXPECT_EQ(h.model.accessoryShoulderWidth(), 48);

    h.model.presentTransient({.kind = A::volume, .value = 0.5, .duration = 2});
    EXPECT_EQ(h.model.islandFlanks(), (FlankPair{78, 78}));
    h.model.presentTransient({.kind = A::call, .duration = 2});
    ASSERT_EQ(h.model.presentation(), P::peek(A::call));
    EXPECT_EQ(h.model.islandFlanks(), std::nullopt) << "a card peek";
    h.model.select(A::home);
    EXPECT_EQ(h.model.islandFlanks(), std::nullopt) << "expanded";
}

TEST(AppModelAccessory, ReturningToRestChoosesAgain)
{
    AppModelHarness h;
    h.model.presentTransient({.kind = A::volume, .value = 0.5, .duration = 1});
    playMusic(h.model);
    EXPECT_EQ(h.model.compactAccessory(), C::none);
    h.advance(1.0);
    EXPECT_EQ(h.model.presentation(), P::compact());
    h.scheduler.runPending();
    EXPECT_EQ(h.model.compactAccessory(), C::media);
}
