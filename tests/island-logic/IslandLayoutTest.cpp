#include <IslandCore/IslandLayout.h>

#include <gtest/gtest.h>

using namespace island;
using A = IslandActivity;
using P = IslandPresentation;

namespace {

struct Case {
    const char* name;
    P presentation;
    double compactWidth;
    double notchHeight;
    std::optional<double> shoulder;
    std::optional<FlankWidths> flanks;
    IslandDimensions expected;
};

}  // namespace

TEST(IslandLayout, DimensionsTable)
{
    const Case cases[] = {
        {"bare compact ignores the notch", P::compact(), 214, 38, std::nullopt, std::nullopt, {214, 34}},
        {"compact with shoulder", P::compact(), 214, 38, 48, std::nullopt, {310, 38}},
        {"flanks win over shoulder", P::compact(), 214, 38, 48, FlankWidths{60, 70}, {344, 38}},
        {"compact clamps a tall notch", P::compact(), 214, 60, 10, std::nullopt, {234, 44}},
        {"bare hover", P::hover(), 214, 38, std::nullopt, std::nullopt, {228, 40}},
        {"hover with shoulder, short notch", P::hover(), 214, 32, 52, std::nullopt, {332, 34}},
        {"volume peek default flanks", P::peek(A::volume), 214, 30, std::nullopt, std::nullopt, {440, 34}},
        {"volume peek measured flanks", P::peek(A::volume), 214, 50, std::nullopt, FlankWidths{100, 90}, {410, 44}},
        {"HUD peek ignores the shoulder", P::peek(A::airdrop), 200, 38, 48, std::nullopt, {298, 38}},
        {"home peek", P::peek(A::home), 214, 38, std::nullopt, std::nullopt, {258, 96}},
        {"home peek short notch", P::peek(A::home), 214, 20, std::nullopt, std::nullopt, {258, 92}},
        {"notification peek", P::peek(A::notification), 180, 50, 40, FlankWidths{1, 2}, {392, 64}},
        {"card peek ignores everything", P::peek(A::call), 300, 20, 48, FlankWidths{5, 5}, {350, 56}},
        {"expanded shelf", P::expanded(A::shelf), 214, 38, 48, FlankWidths{5, 5}, {732, 278}},
        {"expanded volume", P::expanded(A::volume), 214, 38, std::nullopt, std::nullopt, {470, 184}},
        {"expanded calendar", P::expanded(A::calendar), 100, 10, std::nullopt, std::nullopt, {470, 112}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IslandLayout::dimensions(c.presentation, c.compactWidth, c.notchHeight, c.shoulder, c.flanks),
                  c.expected)
            << c.name;
    }
}

TEST(IslandLayout, EveryPeekAndExpandedSizeIsDefined)
{
    for (A a : allActivities()) {
        const auto peek = IslandLayout::dimensions(P::peek(a), 214, 38, std::nullopt, std::nullopt);
        const auto expanded = IslandLayout::dimensions(P::expanded(a), 214, 38, std::nullopt, std::nullopt);
        EXPECT_GT(peek.width, 214) << encode(a);
        EXPECT_GE(peek.height, 34) << encode(a);
        EXPECT_GE(expanded.width, 470) << encode(a);
        EXPECT_EQ(IslandLayout::defaultFlankWidth(a) > 0, usesNotchHUD(a)) << encode(a);
    }
}

TEST(IslandLayout, ExtraHeightTable)
{
    // Everything that could add height is on, unless a row says otherwise: only the rule of
    // the presentation in question may answer.
    const ExtraHeightInputs everything{.presentation = P::compact(),
                                       .agentDisplayed = false,
                                       .agentPromptGrowth = 90,
                                       .deviceBatteryKnown = true,
                                       .uploadCompleted = true,
                                       .calendarFullAccess = true,
                                       .imminentMeeting = true,
                                       .otherCalendarEvents = 2,
                                       .messages = 2};
    struct Row {
        const char* name;
        ExtraHeightInputs inputs;
        double expected;
    };
    const auto with = [&everything](P presentation, auto change) {
        ExtraHeightInputs inputs = everything;
        inputs.presentation = presentation;
        change(inputs);
        return inputs;
    };
    const auto same = [](ExtraHeightInputs&) {};
    const auto calendar = [](bool meeting, long others) {
        return [=](ExtraHeightInputs& i) {
            i.imminentMeeting = meeting;
            i.otherCalendarEvents = others;
        };
    };
    const Row rows[] = {
        {"resting island", with(P::compact(), same), 0},
        {"hover", with(P::hover(), same), 0},
        {"other peeks", with(P::peek(A::volume), same), 0},
        {"other cards", with(P::expanded(A::home), same), 0},
        {"skin card with an app's panel", with(P::expanded(A::skin), same), 116},
        // An agent's card grows for a long permission prompt, no further than the panel holds.
        {"skin card with an agent", with(P::expanded(A::skin), [](auto& i) { i.agentDisplayed = true; }), 90},
        {"an agent at rest",
         with(P::expanded(A::skin),
              [](auto& i) {
                  i.agentDisplayed = true;
                  i.agentPromptGrowth = 0;
              }),
         0},
        {"a prompt past the most",
         with(P::expanded(A::skin),
              [](auto& i) {
                  i.agentDisplayed = true;
                  i.agentPromptGrowth = 1000;
              }),
         IslandLayout::maxAgentPromptGrowth},
        {"device peek with a level", with(P::peek(A::connectivity), same), 32},
        {"device peek without", with(P::peek(A::connectivity), [](auto& i) { i.deviceBatteryKnown = false; }), 0},
        {"connectivity card", with(P::expanded(A::connectivity), same), 0},
        {"upload with its link", with(P::expanded(A::upload), same), 120},
        {"upload still sending", with(P::expanded(A::upload), [](auto& i) { i.uploadCompleted = false; }), 0},
        {"greeting", with(P::peek(A::home), same), 16},
        {"calendar peek", with(P::peek(A::calendar), same), 0},
        {"calendar without access", with(P::expanded(A::calendar), [](auto& i) { i.calendarFullAccess = false; }), 64},
        {"meeting and two events", with(P::expanded(A::calendar), same), 60 + 92},
        {"meeting alone", with(P::expanded(A::calendar), calendar(true, 0)), 60},
        {"nothing at all: the empty line", with(P::expanded(A::calendar), calendar(false, 0)), 40},
        {"one event", with(P::expanded(A::calendar), calendar(false, 1)), 48},
        {"four events", with(P::expanded(A::calendar), calendar(false, 4)), 180},
        {"more than four show four", with(P::expanded(A::calendar), calendar(false, 9)), 180},
        {"meeting and five events", with(P::expanded(A::calendar), calendar(true, 5)), 240},
        // The message card grows a row for each message beyond the first, up to three rows.
        {"messages peek", with(P::peek(A::notification), same), 0},
        {"no message: the empty state", with(P::expanded(A::notification), [](auto& i) { i.messages = 0; }), 0},
        {"one message", with(P::expanded(A::notification), [](auto& i) { i.messages = 1; }), 0},
        {"two messages", with(P::expanded(A::notification), same), 55},
        {"three messages", with(P::expanded(A::notification), [](auto& i) { i.messages = 3; }), 110},
        {"more than three scroll", with(P::expanded(A::notification), [](auto& i) { i.messages = 12; }), 110},
    };
    for (const Row& row : rows) EXPECT_EQ(IslandLayout::extraHeight(row.inputs), row.expected) << row.name;
}
