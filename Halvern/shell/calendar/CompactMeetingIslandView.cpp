#include "shell/calendar/CompactMeetingIslandView.h"

#include "calendar/CalendarService.h"
#include "foundation/AppSettings.h"
#include "shell/calendar/CalendarRules.h"
#include "shell/calendar/JoinButton.h"
#include "shell/island/FlankWidgets.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandText.h"
#include "shell/kit/IslandTheme.h"

#include <QLocale>

CompactMeetingIslandView::CompactMeetingIslandView(const CalendarService& calendar, const AppSettings& settings,
                                                   Scheduler& scheduler, FlankLedger& flanks, double notchGapWidth,
                                                   JoinAction onJoin, QWidget* parent)
    : CompactAccessoryView(flanks, CompactAccessory::calendarEvent, notchGapWidth, parent)
    , calendar_(calendar)
    , settings_(settings)
    , scheduler_(scheduler)
    , onJoin_(std::move(onJoin))
{
    connect(&calendar_, &CalendarService::eventsChanged, this, &CompactMeetingIslandView::refresh);
    connect(&settings_, &AppSettings::calendarEnabledChanged, this, &CompactMeetingIslandView::refresh);
    tick_ = scheduler_.every(1.0, [this] { refresh(); });
    refresh();
}

void CompactMeetingIslandView::refresh()
{
    const QDateTime now = scheduler_.clock().wallNow();
    event_ = settings_.calendarEnabled() ? calendar_.imminentMeeting(now) : std::nullopt;
    if (!event_) {
        hideFlanks();
        lead_ = countdown_ = nullptr;
        join_ = nullptr;
        return;
    }
    if (!lead_) {
        // Room for the longest lead and countdown, so the chip keeps its size as they count.
        lead_ = digitsLabel({}, 12, IslandTheme::primary(),
                            {islandText("Now"), islandText("in %1m").arg(QLocale().toString(88))});
        countdown_ = digitsLabel({}, 12, IslandTheme::white(0.8), {widestMinutes()});
        join_ = new JoinButton;
        connect(join_, &JoinButton::clicked, this, [this] {
            if (event_ && onJoin_) onJoin_(*event_);
        });
        showFlanks(new FlankRow(6, {symbolLabel(QStringLiteral("video.fill"), 12, IslandTheme::accent()), lead_}),
                   new FlankRow(0, {countdown_, join_}));
    }
    lead_->setText(meetingLeadText(*event_, now));
    const bool joinable = event_->isJoinable(now);
    join_->setVisible(joinable);
    countdown_->setVisible(!joinable);
    countdown_->setText(event_->countdownToStart(now));
}
