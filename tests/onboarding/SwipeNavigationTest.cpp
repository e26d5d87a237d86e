#include "onboarding/OnboardingChrome.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Turn = SwipeNavigation::Turn;

struct Event {
    double dx;
    double time;
    bool precise = true;
    bool begins = false;
    bool textFocused = false;
};

std::vector<Turn> turns(const std::vector<Event>& events)
{
    SwipeNavigation navigation;
    std::vector<Turn> result;
    for (const Event& e : events) {
        const Turn turn = navigation.feed(
            {.dx = e.dx, .precise = e.precise, .begins = e.begins, .time = e.time, .textFocused = e.textFocused});
        if (turn != Turn::none) result.push_back(turn);
    }
    return result;
}

TEST(SwipeNavigationTest, OnePagePerGesture)
{
    struct Case {
        const char* name;
        std::vector<Event> events;
        std::vector<Turn> expected;
    };
    const Case cases[] = {
        {"-71 turns forward, -300 in the same gesture no further",
         {{-40, 0.00, true, true}, {-31, 0.02}, {-100, 0.04}, {-129, 0.06}},
         {Turn::next}},
        {"a new gesture turns the next page",
         {{-71.5, 0.0, true, true}, {-80, 0.5, true, true}},
         {Turn::next, Turn::next}},
        {"exactly 70 turns nothing", {{35, 0.0, true, true}, {35, 0.02}}, {}},
        {"70.5 turns back", {{35, 0.0, true, true}, {35.5, 0.02}}, {Turn::back}},
        {"vertical scrolling turns nothing", {{0, 0.0, true, true}, {0, 0.02}, {0, 0.04}}, {}},
        {"a notched wheel turns nothing", {{-120, 0.0, false, true}, {-120, 0.02, false}}, {}},
        {"nothing while a field is edited", {{-80, 0.0, true, true, true}, {-80, 0.02, true, false, true}}, {}},
        {"a pause of 300 ms starts a new gesture without a phase",
         {{-71, 0.0}, {-71, 0.1}, {-71, 0.4}},
         {Turn::next, Turn::next}},
        {"momentum within the gesture adds up", {{-30, 0.0}, {-30, 0.29}, {-30, 0.5}}, {Turn::next}},
    };
    for (const Case& c : cases) EXPECT_EQ(turns(c.events), c.expected) << c.name;
}

}  // namespace
