#include <IslandCore/IslandActivity.h>

#include <gtest/gtest.h>

#include <unordered_set>

using namespace island;
using A = IslandActivity;

TEST(IslandActivity, TableOfPrioritiesAndHUDStyle)
{
    struct Row {
        A activity;
        const char* name;
        std::int64_t priority;
        bool hud;
    };
    const Row rows[] = {
        {A::media, "media", 40, true},
        {A::volume, "volume", 80, true},
        {A::brightness, "brightness", 80, true},
        {A::battery, "battery", 70, true},
        {A::connectivity, "connectivity", 75, true},
        {A::transcribe, "transcribe", 65, false},
        {A::airdrop, "airdrop", 80, true},
        {A::fileDrop, "fileDrop", 35, false},
        {A::call, "call", 100, false},
        {A::notification, "notification", 85, false},
        {A::focus, "focus", 60, true},
        {A::calendar, "calendar", 50, false},
        {A::shelf, "shelf", 30, false},
        {A::system, "system", 10, false},
        {A::home, "home", 5, false},
        {A::skin, "skin", 15, false},
        {A::meeting, "meeting", 88, false},
        {A::upload, "upload", 80, false},
    };
    ASSERT_EQ(std::size(rows), allActivities().size());
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(allActivities()[i], rows[i].activity) << "raw order";
        EXPECT_EQ(rawValue(rows[i].activity), rows[i].name);
        EXPECT_EQ(priority(rows[i].activity), rows[i].priority);
        EXPECT_EQ(usesNotchHUD(rows[i].activity), rows[i].hud);
    }
}

TEST(IslandActivity, RawNamesAreExactAndRoundTrip)
{
    EXPECT_EQ(activityFromRaw("airdrop"), A::airdrop);
    EXPECT_EQ(activityFromRaw("airDrop"), std::nullopt);
    EXPECT_EQ(activityFromRaw(""), std::nullopt);
    EXPECT_EQ(activityFromRaw("Media"), std::nullopt);
    for (A a : allActivities()) EXPECT_EQ(decodeActivity(encode(a)), a);
    EXPECT_EQ(encode(A::fileDrop), "fileDrop");
    EXPECT_THROW(decodeActivity("filedrop"), DecodingError);
}

TEST(IslandActivity, HashesByName)
{
    std::unordered_set<A> set(allActivities().begin(), allActivities().end());
    EXPECT_EQ(set.size(), kActivityCount);
    EXPECT_EQ(std::hash<A>{}(A::media), std::hash<std::string_view>{}("media"));
}

TEST(IslandPresentation, EqualityComparesCaseAndActivity)
{
    using P = IslandPresentation;
    EXPECT_EQ(P::peek(A::volume), P::peek(A::volume));
    EXPECT_NE(P::peek(A::volume), P::expanded(A::volume));
    EXPECT_NE(P::peek(A::volume), P::peek(A::brightness));
    EXPECT_NE(P::compact(), P::hover());
    EXPECT_EQ(P::compact(), P::compact());
    EXPECT_EQ(P::compact().activity(), std::nullopt);
    EXPECT_EQ(P::expanded(A::shelf).activity(), A::shelf);
    EXPECT_EQ(describe(P::peek(A::home)), "peek(home)");
}

TEST(ActivityArbiter, PreferredTakesHighestFirstMet)
{
    const ActivityArbiter arbiter;
    EXPECT_EQ(arbiter.preferred({}, A::home), A::home);
    EXPECT_EQ(arbiter.preferred({A::airdrop, A::volume, A::upload}, A::home), A::airdrop);
    EXPECT_EQ(arbiter.preferred({A::media, A::call, A::meeting}, A::home), A::call);
    EXPECT_EQ(arbiter.preferred({A::system}, A::call), A::system) << "the fallback takes no part";
}

TEST(ActivityArbiter, ShouldInterruptOnEqualOrHigherPriority)
{
    struct Row {
        std::optional<A> current;
        A candidate;
        bool interrupts;
    };
    const Row rows[] = {
        {std::nullopt, A::home, true},       {A::volume, A::brightness, true}, {A::brightness, A::volume, true},
        {A::notification, A::volume, false}, {A::call, A::meeting, false},     {A::meeting, A::call, true},
        {A::media, A::media, true},          {A::upload, A::airdrop, true},    {A::battery, A::home, false},
    };
    const ActivityArbiter arbiter;
    for (const Row& row : rows) {
        EXPECT_EQ(arbiter.shouldInterrupt(row.current, row.candidate), row.interrupts)
            << (row.current ? encode(*row.current) : "none") << " <- " << encode(row.candidate);
    }
}

TEST(ExpandedActivityCycle, StepsAndWraps)
{
    const std::vector<A> list{A::media, A::calendar, A::shelf};
    EXPECT_EQ(ExpandedActivityCycle::next(A::calendar, list), A::shelf);
    EXPECT_EQ(ExpandedActivityCycle::next(A::shelf, list), A::media);
    EXPECT_EQ(ExpandedActivityCycle::next(A::home, {A::media, A::calendar}), A::media);
    EXPECT_EQ(ExpandedActivityCycle::next(A::media, {}), std::nullopt);
    EXPECT_EQ(ExpandedActivityCycle::next(A::media, {A::media}), A::media);
    EXPECT_EQ(ExpandedActivityCycle::next(A::media, {A::media, A::shelf, A::media, A::call}), A::shelf)
        << "the first occurrence counts";
}
