#include "shell/stage/ExpandedIslandView.h"
#include "shell/kit/IslandLabel.h"
#include "shell/stage/IslandRootView.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using island::IslandActivity;
using island::IslandPresentation;
using island::TrackpadSwipeDirection;

namespace {

const IslandPresentation kCompact = IslandPresentation::compact();
const IslandPresentation kHover = IslandPresentation::hover();
IslandPresentation peek(IslandActivity a) { return IslandPresentation::peek(a); }
IslandPresentation expanded(IslandActivity a) { return IslandPresentation::expanded(a); }

std::string name(const IslandPresentation& presentation) { return island::describe(presentation); }

}  // namespace

TEST(IslandRootRules, PaddingFollowsThePresentationTheAccessoryAndTheShape)
{
    struct Case {
        IslandPresentation presentation;
        CompactAccessory accessory;
        ContentPadding attached;
        ContentPadding floating;
    };
    const Case cases[] = {
        {peek(IslandActivity::volume), CompactAccessory::none, {3, 3}, {3, 3}},
        {peek(IslandActivity::airdrop), CompactAccessory::media, {3, 3}, {3, 3}},
        {peek(IslandActivity::calendar), CompactAccessory::none, {22, 7}, {12, 7}},
        {peek(IslandActivity::notification), CompactAccessory::timer, {22, 7}, {12, 7}},
        {expanded(IslandActivity::home), CompactAccessory::none, {40, 10}, {24, 10}},
        {expanded(IslandActivity::shelf), CompactAccessory::media, {40, 10}, {24, 10}},
        {kCompact, CompactAccessory::none, {10, 3}, {10, 3}},
        {kCompact, CompactAccessory::capsLock, {4, 3}, {4, 3}},
        {kHover, CompactAccessory::none, {11, 4}, {11, 4}},
        {kHover, CompactAccessory::media, {4, 3}, {4, 3}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(contentPadding(c.presentation, c.accessory, true), c.attached) << name(c.presentation);
        EXPECT_EQ(contentPadding(c.presentation, c.accessory, false), c.floating) << name(c.presentation);
    }
}

TEST(IslandRootRules, EachPresentationHasItsBranchAndMorph)
{
    const QPointF centre(0.5, 0.5), top(0.5, 0);
    using Kind = ContentBranch::Kind;
    struct Case {
        IslandPresentation presentation;
        CompactAccessory accessory;
        ContentBranch branch;
        ContentMorph morph;
    };
    const Case cases[] = {
        {kCompact, CompactAccessory::none, {Kind::compact, CompactAccessory::none}, {0.7, centre, 0.85}},
        {kCompact, CompactAccessory::dnd, {Kind::compact, CompactAccessory::dnd}, {0.7, centre, 0.85}},
        {kHover, CompactAccessory::none, {Kind::hover, CompactAccessory::none}, {0.7, centre, 0.85}},
        {kHover, CompactAccessory::media, {Kind::hover, CompactAccessory::media}, {0.7, centre, 0.85}},
        // Every peek is one branch, whatever the accessory beneath it.
        {peek(IslandActivity::volume), CompactAccessory::media, {Kind::peek}, {0.7, centre, 0.85}},
        {peek(IslandActivity::focus), CompactAccessory::none, {Kind::peek}, {0.7, centre, 0.85}},
        {peek(IslandActivity::calendar), CompactAccessory::none, {Kind::peek}, {0.88, top, 0.94}},
        {peek(IslandActivity::home), CompactAccessory::none, {Kind::peek}, {0.88, top, 0.94}},
        {expanded(IslandActivity::notification), CompactAccessory::timer, {Kind::expanded}, {0.9, top, 0.95}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(contentBranch(c.presentation, c.accessory), c.branch) << name(c.presentation);
        EXPECT_EQ(contentMorph(c.presentation), c.morph) << name(c.presentation);
    }
}

TEST(IslandRootRules, ATapTogglesThePinOrOpensWhatThePeekShows)
{
    const std::pair<IslandPresentation, TapAction> cases[] = {
        {kCompact, TapAction::togglePinned},
        {kHover, TapAction::togglePinned},
        {peek(IslandActivity::airdrop), TapAction::openAirDrop},
        {peek(IslandActivity::notification), TapAction::openNotifications},
        {peek(IslandActivity::volume), TapAction::openFromPeek},
        {peek(IslandActivity::calendar), TapAction::openFromPeek},
        {expanded(IslandActivity::home), TapAction::nothing},
        {expanded(IslandActivity::airdrop), TapAction::nothing},
    };
    for (const auto& [presentation, action] : cases) EXPECT_EQ(tapAction(presentation), action) << name(presentation);
}

TEST(IslandRootRules, SwipesDependOnDirectionExactModifiersAndState)
{
    const auto up = TrackpadSwipeDirection::up, down = TrackpadSwipeDirection::down;
    const SwipeContext resting{};
    const SwipeContext capture{kCompact, true, true};
    const SwipeContext callChip{kCompact, false, true};
    const SwipeContext card{expanded(IslandActivity::home)};
    const SwipeContext messages{expanded(IslandActivity::notification), true, true};
    struct Case {
        const char* what;
        TrackpadSwipeDirection direction;
        Qt::KeyboardModifiers modifiers;
        SwipeContext context;
        SwipeAction action;
    };
    const Case cases[] = {
        {"down opens", down, Qt::NoModifier, resting, SwipeAction::openFromSwipe},
        {"down in the capture window", down, Qt::NoModifier, capture, SwipeAction::captureWindowSwipeDown},
        {"down swaps the call chip", down, Qt::NoModifier, callChip, SwipeAction::callChipSwipeDown},
        {"up closes", up, Qt::NoModifier, card, SwipeAction::closeFromSwipe},
        {"the message list keeps down", down, Qt::NoModifier, messages, SwipeAction::nothing},
        {"the message list keeps up", up, Qt::NoModifier, messages, SwipeAction::nothing},
        {"control down opens the tray", down, Qt::ControlModifier, messages, SwipeAction::openTrayFromSwipe},
        {"control up closes the card", up, Qt::ControlModifier, card, SwipeAction::closeExpanded},
        {"control up while compact", up, Qt::ControlModifier, resting, SwipeAction::nothing},
        {"shift down", down, Qt::ShiftModifier, resting, SwipeAction::nothing},
        {"control and shift down", down, Qt::ControlModifier | Qt::ShiftModifier, resting, SwipeAction::nothing},
        {"alt up on a card", up, Qt::AltModifier, card, SwipeAction::nothing},
    };
    for (const Case& c : cases) EXPECT_EQ(swipeAction(c.direction, c.modifiers, c.context), c.action) << c.what;
}

TEST(IslandRootRules, TheExpandedCardStartsBelowTheNotch)
{
    EXPECT_EQ(ExpandedIslandView::contentTopInset(IslandActivity::home, false, 32), 14);
    EXPECT_EQ(ExpandedIslandView::contentTopInset(IslandActivity::home, true, 32), 32);
    EXPECT_EQ(ExpandedIslandView::contentTopInset(IslandActivity::call, true, 32), 20);
    EXPECT_EQ(ExpandedIslandView::contentTopInset(IslandActivity::volume, true, 38), 20);
    EXPECT_EQ(ExpandedIslandView::contentTopInset(IslandActivity::calendar, true, 16), 20);

    // The system displays open the home card.
    for (IslandActivity a : {IslandActivity::volume, IslandActivity::brightness, IslandActivity::battery,
                             IslandActivity::connectivity, IslandActivity::system, IslandActivity::home}) {
        EXPECT_EQ(ExpandedIslandView::cardTitle(a), "Home") << island::rawValue(a);
    }
    EXPECT_EQ(ExpandedIslandView::cardTitle(IslandActivity::media), "Now Playing");
    EXPECT_EQ(ExpandedIslandView::cardTitle(IslandActivity::shelf), "Tray");
}

TEST(IslandRootRules, PercentagesRoundHalvesAwayFromZeroAndAreNotClamped)
{
    const std::pair<std::optional<double>, QString> cases[] = {
        {0.125, "13%"},
        {0.124, "12%"},
        {0.5, "50%"},
        {1.3, "130%"},
        {std::nullopt, "0%"},
        {-0.125, "-13%"},
        {std::numeric_limits<double>::quiet_NaN(), "0%"},
    };
    for (const auto& [level, text] : cases) EXPECT_EQ(percentText(level), text) << level.value_or(-99);
}
