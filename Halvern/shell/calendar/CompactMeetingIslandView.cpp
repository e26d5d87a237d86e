#include "shell/calendar/CompactMeetingIslandView.h"

#include "calendar/CalendarService.h"
#include "foundation/AppSettings.h"
#include "shell/calendar/CalendarRules.h"
#include "shell/calendar/JoinButton.h"
#include "shell/island/FlankWidgets.h"
#include "shell/kit/ClockFilm.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandText.h"
#include "shell/kit/IslandTheme.h"

#include <QLocale>

#include <algorithm>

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
    refresh();
}

CompactMeetingIslandView::~CompactMeetingIslandView() = default;

namespace {

// Seconds until the whole seconds left of `ms` (truncated, as the countdown counts them) next
// read another: a millisecond after they last read this.
double untilNextSecond(qint64 ms) { return double(ms % 1000 + 1) / 1000; }
// Seconds until the whole minutes left of `ms`, rounded up (as the lead counts them), next read
// another: the moment the time left is whole minutes. The Join button comes then too, two
// minutes before the start, and the start itself.
double untilNextMinute(qint64 ms) { return double(ms % 60'000 == 0 ? 60'000 : ms % 60'000) / 1000; }

}  // namespace

void CompactMeetingIslandView::refresh()
{
    const QDateTime now = scheduler_.clock().wallNow();
    event_ = settings_.calendarEnabled() ? calendar_.imminentMeeting(now) : std::nullopt;
    if (!event_) {
        tick_.cancel();
        countdownFilm_.reset();
        hideFlanks();
        lead_ = countdown_ = nullptr;
        join_ = nullptr;
        return;
    }
    FlankRow* left = nullptr;
    FlankRow* right = nullptr;
    if (!lead_) {
        // Room for the longest lead and countdown, so the chip keeps its size as they count.
        lead_ = digitsLabel({}, 12, IslandTheme::primary(),
                            {islandText("Now"), islandText("in %1m").arg(QLocale().toString(88))});
        countdown_ = digitsLabel({}, 12, IslandTheme::white(0.8), {widestMinutes()});
        join_ = new JoinButton;
        connect(join_, &JoinButton::clicked, this, [this] {
            if (event_ && onJoin_) onJoin_(*event_);
        });
        left = new FlankRow(6, {symbolLabel(QStringLiteral("video.fill"), 12, IslandTheme::accent()), lead_});
        right = new FlankRow(0, {countdown_, join_});
    }
    lead_->setText(meetingLeadText(*event_, now));
    const bool joinable = event_->isJoinable(now);
    join_->setVisible(joinable);
    countdown_->setVisible(!joinable);
    countdown_->setText(event_->countdownToStart(now));
    if (left) {
        // The sides are measured as they come in, so they come with what they say: a chip that
        // passed through a narrower width would slip from under a pointer on its edge.
        showFlanks(left, right);
        // A film that can no longer stand for the countdown leaves it to be painted again, from
        // the next turn of the event loop (it may be lost in the middle of a paint).
        countdownFilm_ = std::make_unique<ClockFilm>(*countdown_, scheduler_,
                                                     [this] { tick_ = scheduler_.after(0, [this] { refresh(); }); });
    }
    if (joinable) {
        countdownFilm_->stop();
    } else {
        filmCountdown();
    }

    // The lead counts minutes, and the Join button comes two minutes before the start, at a
    // minute's change too; once the meeting runs, nothing changes until its end.
    const qint64 toStart = now.msecsTo(event_->startDate);
    std::optional<double> wait;
    if (toStart > 0) {
        wait = untilNextMinute(toStart);
        if (countdown_->isVisibleTo(this) && !countdownFilm_->isPlaying()) {
            wait = std::min(*wait, untilNextSecond(toStart));
        }
    } else if (const qint64 toEnd = now.msecsTo(event_->endDate); toEnd >= 0) {
        wait = double(toEnd + 1) / 1000;
    }
    tick_.cancel();
    if (wait) tick_ = scheduler_.after(*wait, [this] { refresh(); });
}

void CompactMeetingIslandView::filmCountdown()
{
    if (countdownFilm_->isPlaying() && filmedStart_ == event_->startDate) return;
    filmedStart_ = event_->startDate;
    const CalendarEventItem event = *event_;
    IslandLabel* label = countdown_;
    countdownFilm_->play({
        [event](const QDateTime& at) -> std::optional<double> {
            const qint64 ms = at.msecsTo(event.startDate);
            if (ms < 1000) return std::nullopt;
            return untilNextSecond(ms);
        },
        [event, label](QPainter& painter, const QDateTime& at) {
            label->paintLine(painter, event.countdownToStart(at));
        },
    });
}
