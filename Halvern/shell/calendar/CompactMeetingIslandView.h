#pragma once

#include "calendar/CalendarEventItem.h"
#include "foundation/Scheduler.h"
#include "shell/island/CompactAccessoryView.h"

#include <functional>
#include <optional>

class AppSettings;
class CalendarService;
class FlankLedger;
class JoinButton;

// The imminent meeting: when it starts, and its countdown or a Join button once it may be
// joined. Reads the clock again every second while it is on screen.
class CompactMeetingIslandView final : public CompactAccessoryView {
    Q_OBJECT
public:
    using JoinAction = std::function<void(const CalendarEventItem&)>;
    CompactMeetingIslandView(const CalendarService& calendar, const AppSettings& settings, Scheduler& scheduler,
                             FlankLedger& flanks, double notchGapWidth, JoinAction onJoin, QWidget* parent = nullptr);

    const std::optional<CalendarEventItem>& event() const { return event_; }

private:
    void refresh();

    const CalendarService& calendar_;
    const AppSettings& settings_;
    Scheduler& scheduler_;
    JoinAction onJoin_;
    TaskHandle tick_;
    std::optional<CalendarEventItem> event_;
    IslandLabel* lead_ = nullptr;
    IslandLabel* countdown_ = nullptr;
    JoinButton* join_ = nullptr;
};
