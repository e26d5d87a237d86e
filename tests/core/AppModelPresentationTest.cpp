#include "support/AppModelHarness.h"

#include "calendar/CalendarService.h"
#include "media/MediaRemoteService.h"
#include "notifications/NotificationInboxService.h"

#include <gtest/gtest.h>

using island::IslandActivity;
using A = IslandActivity;
using P = island::IslandPresentation;

namespace {

AppModel::TransientRequest peekOf(A kind, double duration = 2, bool force = false)
{
    return {.kind = kind,
            .title = "title",
            .subtitle = "subtitle",
            .symbol = "circle",
            .force = force,
            .duration = duration};
}

MediaState playing()
{
    MediaState state;
    state.title = "Song";
    state.artist = "Artist";
    state.duration = 200;
    state.elapsed = 50;
    state.playbackRate = 1;
    return state;
}

}  // namespace

TEST(AppModelPresentation, ArbitrationOverAPeekOnScreen)
{
    struct Row {
        A onScreen;
        A incoming;
        bool force;
        bool replaces;
    };
    const Row rows[] = {
        {A::volume, A::brightness, false, true}, {A::notification, A::volume, false, false},
        {A::media, A::media, false, true},       {A::media, A::shelf, false, false},
        {A::media, A::calendar, false, true},    {A::call, A::connectivity, true, true},
        {A::call, A::meeting, false, false},     {A::meeting, A::call, false, true},
    };
    for (const Row& row : rows) {
        AppModelHarness h;
        h.model.presentTransient(peekOf(row.onScreen));
        h.model.presentTransient(peekOf(row.incoming, 2, row.force));
        const A expected = row.replaces ? row.incoming : row.onScreen;
        EXPECT_EQ(h.model.presentation(), P::peek(expected))
            << island::encode(row.onScreen) << " <- " << island::encode(row.incoming);
        EXPECT_EQ(h.model.transientActivity()->kind, expected);
    }
}

TEST(AppModelPresentation, PinnedIslandRefusesPeeksUnpinnedExpandedDoesNot)
{
    AppModelHarness h;
    h.model.select(A::home);
    h.model.presentTransient(peekOf(A::call, 2, true));
    EXPECT_EQ(h.model.presentation(), P::expanded(A::home));
    EXPECT_FALSE(h.model.transientActivity());

    h.model.closeExpanded();
    h.model.open();
    ASSERT_EQ(h.model.presentation(), P::expanded(A::home));
    h.model.presentTransient(peekOf(A::shelf));
    EXPECT_EQ(h.model.presentation(), P::peek(A::shelf));
}

TEST(AppModelPresentation, RepeatedVolumeKeyKeepsOnePeekAndTicksOnce)
{
    AppModelHarness h;
    h.model.handleMediaKeyChange(MediaKeyHUDKind::volume, 0.5, false);
    const TransientActivity first = *h.model.transientActivity();
    h.advance(1.0);
    h.model.handleMediaKeyChange(MediaKeyHUDKind::volume, 0.5625, false);
    const TransientActivity second = *h.model.transientActivity();

    EXPECT_EQ(h.haptics.ticks(), 1);
    EXPECT_NE(first.bump, second.bump);
    EXPECT_EQ(second.value, 0.5625);

    h.advance(1.7);  // the sound duration, 1.8 s, counts from the second press
    EXPECT_EQ(h.model.presentation(), P::peek(A::volume));
    h.advance(0.2);
    EXPECT_EQ(h.model.presentation(), P::compact());
    EXPECT_FALSE(h.model.transientActivity());
}

TEST(AppModelPresentation, PeekOutlastsItsDurationUnderThePointer)
{
    AppModelHarness h;
    h.model.presentTransient(peekOf(A::battery, 5));
    h.advance(0.5);
    h.model.setHovered(true);
    EXPECT_EQ(h.haptics.taps(), 1);
    h.advance(6);
    EXPECT_EQ(h.model.presentation(), P::peek(A::battery)) << "hovered past its duration";

    h.model.setHovered(false);
    h.advance(1.0);
    h.model.setHovered(true);  // back within 1.15 s keeps it
    h.advance(3);
    EXPECT_EQ(h.model.presentation(), P::peek(A::battery));

    h.model.setHovered(false);
    h.advance(1.14);
    EXPECT_EQ(h.model.presentation(), P::peek(A::battery));
    h.advance(0.02);
    EXPECT_EQ(h.model.presentation(), P::compact());
}

TEST(AppModelPresentation, LeavingDuringALongPeekEndsIt1_15sLater)
{
    AppModelHarness h;
    h.model.presentTransient(peekOf(A::battery, 5));
    h.model.setHovered(true);
    h.advance(0.5);
    h.model.setHovered(false);
    h.advance(1.14);
    EXPECT_EQ(h.model.presentation(), P::peek(A::battery));
    h.advance(0.02);
    EXPECT_EQ(h.model.presentation(), P::compact());
}

TEST(AppModelPresentation, AnOldHoverExitLeavesANewPeekItsFullDuration)
{
    // The pointer leaves the island, then a new peek shows while the exit of the old one is
    // still pending (in its settling pause or in the wait after it).
    struct Row {
        bool peekUnderThePointer;
        double arrivesAfterLeaving;
    };
    const Row rows[] = {{true, 0.05}, {true, 0.5}, {true, 1.0}, {true, 1.14}, {false, 0.05}};
    for (const Row& row : rows) {
        AppModelHarness h;
        if (row.peekUnderThePointer) h.model.presentTransient(peekOf(A::battery, 5));
        h.model.setHovered(true);
        h.advance(0.5);
        h.model.setHovered(false);
        h.advance(row.arrivesAfterLeaving);
        h.model.presentTransient(peekOf(A::volume, 2, true));
        h.advance(1.99);
        EXPECT_EQ(h.model.presentation(), P::peek(A::volume))
            << row.peekUnderThePointer << " " << row.arrivesAfterLeaving;
        h.advance(0.02);
        EXPECT_EQ(h.model.presentation(), P::compact()) << row.peekUnderThePointer << " " << row.arrivesAfterLeaving;
    }
}

TEST(AppModelPresentation, TapTogglesPinWithoutCollapsingUnderThePointer)
{
    AppModelHarness h;
    h.model.services().focusTimer().start(25);
    h.model.refreshCompactAccessory();
    ASSERT_EQ(h.model.compactAccessory(), CompactAccessory::timer);

    h.model.setHovered(true);
    h.model.togglePinned();
    EXPECT_TRUE(h.model.isPinnedOpen());
    EXPECT_EQ(h.model.presentation(), P::expanded(A::focus));

    h.model.togglePinned();
    EXPECT_FALSE(h.model.isPinnedOpen());
    EXPECT_EQ(h.model.presentation(), P::expanded(A::focus)) << "still under the pointer";
    h.model.setHovered(false);
    h.advance(5);
    EXPECT_EQ(h.model.presentation(), P::expanded(A::focus)) << "only peeks collapse on hover exit";
}

TEST(AppModelPresentation, OpenFallsBackToHomeForUnavailableActivities)
{
    AppModelHarness h;
    h.model.select(A::calendar);
    h.model.closeExpanded();
    h.model.open();
    EXPECT_EQ(h.model.presentation(), P::expanded(A::home)) << "calendar without events";

    h.model.select(A::skin);
    h.model.closeExpanded();
    h.model.open();
    EXPECT_EQ(h.model.presentation(), P::expanded(A::home)) << "skin without an app";
}

TEST(AppModelPresentation, CyclingStepsThroughEnabledActivities)
{
    AppModelHarness h;
    h.settings.setFocusEnabled(false);
    h.settings.setTranscriptionEnabled(false);
    h.model.select(A::home);
    const int ticks = h.haptics.ticks();
    h.model.cycleExpandedActivity();
    EXPECT_EQ(h.model.presentation(), P::expanded(A::home)) << "only home is enabled";
    EXPECT_EQ(h.haptics.ticks(), ticks);

    h.model.services().media().setState(playing());
    h.model.cycleExpandedActivity();
    EXPECT_EQ(h.model.presentation(), P::expanded(A::media));
    h.model.cycleExpandedActivity();
    EXPECT_EQ(h.model.presentation(), P::expanded(A::home));
}

TEST(AppModelPresentation, OpenFromPeekMapsToItsCard)
{
    const std::pair<A, A> rows[] = {{A::volume, A::system}, {A::connectivity, A::system}, {A::focus, A::focus},
                                    {A::media, A::media},   {A::calendar, A::home},       {A::notification, A::home}};
    for (const auto& [peek, card] : rows) {
        AppModelHarness h;
        h.model.presentTransient(peekOf(peek));
        h.model.openFromPeek(peek);
        EXPECT_EQ(h.model.presentation(), P::expanded(card)) << island::encode(peek);
        EXPECT_TRUE(h.model.isPinnedOpen());
        EXPECT_FALSE(h.model.transientActivity());
    }
}

TEST(AppModelPresentation, ExtraHeightOfTheCalendarCard)
{
    AppModelHarness h;
    h.model.services().calendar().setEvents({});
    h.model.select(A::calendar);
    EXPECT_EQ(h.model.islandExtraHeight(), 64) << "no access yet";

    h.model.services().calendar().setAuthorizationStatus(CalendarAuthorization::fullAccess);
    const QDateTime now = h.scheduler.clock().wallNow();
    CalendarEventItem meeting;
    meeting.id = "m";
    meeting.title = "Standup";
    meeting.startDate = now.addSecs(300);
    meeting.endDate = now.addSecs(1800);
    meeting.meetingURL = QUrl("https://meet.example.com/abc");
    CalendarEventItem later = meeting;
    later.id = "a";
    later.meetingURL.reset();
    later.startDate = now.addSecs(7200);
    later.endDate = now.addSecs(9000);
    CalendarEventItem evening = later;
    evening.id = "b";
    h.model.services().calendar().setEvents({meeting, later, evening});
    EXPECT_EQ(h.model.islandExtraHeight(), 60 + 92);

    h.model.services().calendar().setEvents({});
    EXPECT_EQ(h.model.islandExtraHeight(), 40) << "the empty line";
}

TEST(AppModelPresentation, PresentationAnimationFollowsSizeRank)
{
    AppModelHarness h;
    h.settings.setAnimationSpeed(0.5);
    h.model.presentTransient(peekOf(A::volume));
    EXPECT_DOUBLE_EQ(h.model.presentationAnimation().response, 0.5 * 1.02);
    h.model.presentTransient(peekOf(A::brightness));
    EXPECT_DOUBLE_EQ(h.model.presentationAnimation().response, 0.5 * 0.96);
    h.model.collapse();
    EXPECT_DOUBLE_EQ(h.model.presentationAnimation().response, 0.5 * 0.84);
    EXPECT_EQ(h.model.presentationAnimation().dampingFraction, 1.0);

    h.model.setNextPresentationAnimation(Spring{0.3, 0.86});
    h.model.select(A::home);
    EXPECT_EQ(h.model.presentationAnimation().response, 0.3);
    h.model.closeExpanded();
    EXPECT_DOUBLE_EQ(h.model.presentationAnimation().response, 0.5 * 0.84) << "the override is used once";
}

TEST(AppModelPresentation, LockedIslandOffersOnlyPeeksAndThePlayer)
{
    AppModelHarness h;
    h.model.services().inbox().insert(IslandNotification{});
    h.model.setScreenLocked(true);
    ASSERT_TRUE(h.model.isScreenLocked());

    h.model.select(A::notification);
    h.model.select(A::shelf);
    h.model.openNotificationsActivity();
    h.model.togglePinned();
    h.model.open();
    h.model.presentTransient(peekOf(A::calendar));
    h.model.openFromPeek(A::calendar);
    EXPECT_EQ(h.model.presentation(), P::peek(A::calendar)) << "peeks still show, nothing opens";
    EXPECT_FALSE(h.model.isPinnedOpen());

    h.model.select(A::media);
    EXPECT_EQ(h.model.presentation(), P::expanded(A::media));
    h.model.cycleExpandedActivity();
    EXPECT_EQ(h.model.presentation(), P::expanded(A::media));
}

TEST(AppModelPresentation, RestingIslandFollowsThePointer)
{
    AppModelHarness h;
    h.model.setHovered(true);
    EXPECT_EQ(h.model.presentation(), P::hover());
    h.model.setHovered(false);
    EXPECT_EQ(h.model.presentation(), P::compact());

    // A peek under the pointer returns to hover, then to compact once the pointer leaves.
    h.model.presentTransient(peekOf(A::volume, 1));
    h.model.setHovered(true);
    EXPECT_EQ(h.model.presentation(), P::peek(A::volume));
    h.model.collapse();
    EXPECT_EQ(h.model.presentation(), P::hover());
    h.model.setHovered(false);
    EXPECT_EQ(h.model.presentation(), P::compact());
}
