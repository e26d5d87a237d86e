#include "IslandRoom.h"

#include "shell/kit/IslandTheme.h"

namespace screenshots {

namespace {

class CalendarStates final : public IslandRoom {
public:
    using IslandRoom::IslandRoom;

    QList<State> states() override
    {
        const QColor kPlanningBlue = QColor::fromRgbF(0.35f, 0.55f, 1.0f);
        const IslandPresentation card = IslandPresentation::expanded(IslandActivity::calendar);
        return {
            {"calendar-prompt", open(CalendarAuthorization::notDetermined), card,
             cardShowsColours({IslandTheme::systemRed(), IslandTheme::accentBlue()}, 40)},
            {"calendar-empty", open(CalendarAuthorization::fullAccess), card,
             cardShowsColours({IslandTheme::systemRed(), whiteOnBody(0.45)}, 20)},
            {"calendar-countdown", openDay(300, 2), card,
             cardShowsColours({IslandTheme::systemRed(), kPlanningBlue, IslandTheme::joinButton()}, 40)},
            {"calendar-join", openDay(60, 1), card, cardShowsColours({IslandTheme::joinButton(), kPlanningBlue}, 200)},
            {"calendar-scrolling", openDay(300, 6), card,
             cardShowsColours({IslandTheme::systemRed(), kPlanningBlue, IslandTheme::joinButton()}, 40)},
        };
    }

private:
    // The calendar card with no events, its access as `authorization` says.
    std::function<void()> open(CalendarAuthorization authorization) const
    {
        return [=, this] {
            model.services().calendar().setAuthorizationStatus(authorization);
            model.services().calendar().setEvents({});
            model.select(IslandActivity::calendar);
        };
    }
    // The calendar card, allowed, showing such a day as calendarDay() makes.
    std::function<void()> openDay(int meetingIn, int others) const
    {
        return [=, this] {
            model.services().calendar().setAuthorizationStatus(CalendarAuthorization::fullAccess);
            model.services().calendar().setEvents(calendarDay(meetingIn, others));
            model.select(IslandActivity::calendar);
        };
    }
};

}  // namespace

std::unique_ptr<IslandRoom> calendarStates(const IslandRig& rig) { return std::make_unique<CalendarStates>(rig); }

}  // namespace screenshots
