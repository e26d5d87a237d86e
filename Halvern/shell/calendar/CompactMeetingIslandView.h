#pragma once

#include "calendar/CalendarEventItem.h"
#include "foundation/Scheduler.h"
#include "shell/island/CompactAccessoryView.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>

class AppSettings;
class CalendarService;
class ClockFilm;
class FlankLedger;
class JoinButton;

// The imminent meeting: when it starts, and its countdown or a Join button once it may be
// joined. It reads the clock again as its texts change: at each second of the countdown, or,
// where the countdown's coming minute plays as a film, at each minute.
class CompactMeetingIslandView final : public CompactAccessoryView {
    Q_OBJECT
public:
    using JoinAction = std::function<void(const CalendarEventItem&)>;
    CompactMeetingIslandView(const CalendarService& calendar, const AppSettings& settings, Scheduler& scheduler,
                             FlankLedger& flanks, double notchGapWidth, JoinAction onJoin, QWidget* parent = nullptr);

    ~CompactMeetingIslandView() override;

    const std::optional<CalendarEventItem>& event() const { return event_; }
    // The countdown's film, while its flanks show.
    ClockFilm* countdownFilm() const { return countdownFilm_.get(); }

private:
    void refresh();
    // Plays the countdown's coming minute as a film, unless it plays already.
    void filmCountdown();

    const CalendarService& calendar_;
    const AppSettings& settings_;
    Scheduler& scheduler_;
    JoinAction onJoin_;
    TaskHandle tick_;
    std::optional<CalendarEventItem> event_;
    IslandLabel* lead_ = nullptr;
    IslandLabel* countdown_ = nullptr;
    JoinButton* join_ = nullptr;
    std::unique_ptr<ClockFilm> countdownFilm_;
    // The start the countdown's film counts to.
    QDateTime filmedStart_;
};
