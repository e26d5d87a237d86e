#include "core/DemoDirector.h"

#include "foundation/IslandPlace.h"
#include "sensing/KeyNames.h"

#include <algorithm>

using island::IslandActivity;

namespace {

template <typename F, typename... Args>
void call(const F& fn, Args&&... args)
{
    if (fn) fn(std::forward<Args>(args)...);
}

// A forced peek of the tour.
DemoDirector::Move peek(double delay, IslandActivity kind, const QString& title, const QString& subtitle,
                        std::optional<double> value, const QString& symbol, double duration)
{
    return {delay, [=](DemoDirector::Stage& stage) {
                call(stage.presentPeek, TransientRequest{.kind = kind,
                                                         .title = title,
                                                         .subtitle = subtitle,
                                                         .value = value,
                                                         .symbol = symbol,
                                                         .force = true,
                                                         .duration = duration});
            }};
}

DemoDirector::Move act(std::function<void(DemoDirector::Stage&)> fn) { return {0, std::move(fn)}; }

std::vector<DemoDirector::Move> hello()
{
    return {peek(0.1, IslandActivity::home, QStringLiteral("hello"), QStringLiteral("Welcome to Lumeva"), std::nullopt,
                 QStringLiteral("hand.wave.fill"), 4.6),
            {4.5, {}}};
}

std::vector<DemoDirector::Move> systemHUD()
{
    std::vector<DemoDirector::Move> moves;
    double delay = 0;
    for (double level : {0.25, 0.45, 0.65, 0.85}) {
        moves.push_back(peek(delay, IslandActivity::volume, QStringLiteral("Sound"),
                             QStringLiteral("Built-in Speakers"), level, QStringLiteral("speaker.wave.2.fill"), 2.0));
        delay = 0.45;
    }
    moves.push_back(peek(0.45, IslandActivity::brightness, QStringLiteral("Display"), QStringLiteral("Brightness"),
                         0.62, QStringLiteral("sun.max.fill"), 3600));
    return moves;
}

std::vector<DemoDirector::Move> connectDevice()
{
    return {peek(0, IslandActivity::connectivity, QStringLiteral("AirPods Pro"), QStringLiteral("Connected"),
                 std::nullopt, QStringLiteral("airpods.pro"), 3600)};
}

}  // namespace

DemoDirector::DemoDirector(Scheduler& scheduler, Stage stage, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
    , stage_(std::move(stage))
    , script_(makeScript(notched_))
{
}

std::vector<DemoDirector::Beat> DemoDirector::makeScript(bool notched)
{
    const QString place = IslandPlace::word(notched);
    return {
        {QStringLiteral("This is your %1").arg(place),
         QStringLiteral("Look up. Lumeva lives there, above whatever you are doing."), hello()},
        {QStringLiteral("What's playing, without a window"),
         QStringLiteral("Track, artwork and controls, right where your eyes already are."),
         {act([](Stage& s) {
             call(s.showNowPlayingPreview);
             call(s.select, IslandActivity::media);
         })}},
        {QStringLiteral("Volume and brightness, in the %1").arg(place),
         QStringLiteral("The desktop's own volume popup, replaced. Nothing on this computer is being changed."),
         systemHUD()},
        {QStringLiteral("Whatever you connect, announced"),
         QStringLiteral("AirPods, headphones, mice and keyboards, with their charge levels."), connectDevice()},
        {QStringLiteral("Your clipboard, kept"),
         QStringLiteral("The last 60 clips, sorted by type. Screenshots land here and their text is searchable."),
         {act([](Stage& s) {
             call(s.showTrayPreview);
             call(s.select, IslandActivity::shelf);
         })}},
        {QStringLiteral("Zoom and Meet, run from the %1").arg(place),
         QStringLiteral("Mute, camera, screen share and leave, without hunting for the window."),
         {act([](Stage& s) {
             call(s.showCallPreview);
             call(s.select, IslandActivity::meeting);
         })}},
        {QStringLiteral("Dictation that stays on this computer"),
         QStringLiteral("Press %1 and speak. The words land at your cursor, on device.").arg(KeyNames::transcribe()),
         {act([](Stage& s) { call(s.select, IslandActivity::transcribe); })}},
        {QStringLiteral("Claude Code, and a skin per app"),
         notched ? QStringLiteral("Your agent's status and usage limits in the notch, and the island reshapes "
                                  "itself for whatever you open.")
                 : QStringLiteral("Your agent's status and usage limits in the island, which reshapes itself for "
                                  "whatever you open."),
         {act([](Stage& s) {
             call(s.showAgentPreview);
             call(s.showUsagePreview);
             call(s.select, IslandActivity::skin);
         })}},
        {QStringLiteral("That's the tour"),
         QStringLiteral("All of it runs on this computer. Nothing you saw was uploaded anywhere."),
         {act([](Stage& s) { call(s.closeExpanded); })}},
    };
}

CallSessionMonitor::Session DemoDirector::sampleCall(const QDateTime& now)
{
    CallSessionMonitor::Session session;
    session.provider = CallSessionMonitor::Provider::zoom();
    session.title = QStringLiteral("Design Sync");
    session.startedAt = now.addSecs(-494);
    session.micMuted = false;
    session.cameraOn = true;
    session.sharing = false;
    session.participants = 5;
    return session;
}

void DemoDirector::start()
{
    if (isRunning_ || completed_) return;
    hasRun_ = true;
    show(resumeIndex_);
}

void DemoDirector::show(int index)
{
    if (script_.empty()) return;
    if (index >= total()) {
        finish();
        return;
    }
    index = std::max(index, 0);
    runTask_.cancel();
    // The captions follow the island's place as each beat starts.
    const bool notched = !stage_.hangsFromNotch || stage_.hangsFromNotch();
    if (notched != notched_) {
        notched_ = notched;
        script_ = makeScript(notched);
    }

    hasRun_ = true;
    index_ = index;
    resumeIndex_ = index;
    caption_ = script_[std::size_t(index)].caption;
    subcaption_ = script_[std::size_t(index)].subcaption;
    canAdvance_ = false;
    setRunning(true);
    emit changed();

    hasBeatTask_ = true;
    // The island is cleared of whatever the previous beat left, then the beat plays.
    call(stage_.closeExpanded);
    runTask_ = scheduler_.after(kLeadIn, [this] { runMove(0, scheduler_.now()); });
    armWatchdog();
}

void DemoDirector::runMove(std::size_t move, double startedAt)
{
    const std::vector<Move>& moves = script_[std::size_t(index_)].play;
    // Steps without a delay run at once, one after another.
    while (move < moves.size() && moves[move].delay <= 0) {
        call(moves[move].act, stage_);
        ++move;
    }
    if (move == moves.size()) {
        beatReturned(startedAt);
        return;
    }
    runTask_ = scheduler_.after(moves[move].delay, [this, move, startedAt] {
        call(script_[std::size_t(index_)].play[move].act, stage_);
        runMove(move + 1, startedAt);
    });
}

void DemoDirector::beatReturned(double startedAt)
{
    const auto ready = [this] {
        canAdvance_ = true;
        emit changed();
    };
    const double rest = kMinimumBeat - (scheduler_.now() - startedAt);
    if (rest > 0) {
        runTask_ = scheduler_.after(rest, ready);
    } else {
        ready();
    }
}

void DemoDirector::armWatchdog()
{
    watchdogTask_ = scheduler_.after(kWatchdog, [this] { cancel(); });
}

void DemoDirector::cancel()
{
    if (!isRunning_ && !hasBeatTask_) return;
    runTask_.cancel();
    hasBeatTask_ = false;
    watchdogTask_.cancel();
    caption_.clear();
    subcaption_.clear();
    index_ = 0;
    canAdvance_ = false;
    setRunning(false);
    emit changed();
    restoreServices();
    call(stage_.closeExpanded);
    call(stage_.refreshCompactAccessory);
}

void DemoDirector::finish()
{
    watchdogTask_.cancel();
    runTask_.cancel();
    hasBeatTask_ = false;
    caption_.clear();
    subcaption_.clear();
    canAdvance_ = false;
    completed_ = true;
    resumeIndex_ = 0;
    setRunning(false);
    emit changed();
    restoreServices();
    call(stage_.closeExpanded);
    call(stage_.refreshCompactAccessory);
    call(onFinish);
}

void DemoDirector::setRunning(bool running)
{
    if (isRunning_ == running) return;
    isRunning_ = running;
    call(stage_.runningChanged, running);
}

void DemoDirector::restoreServices()
{
    call(stage_.endNowPlayingPreview);
    call(stage_.endCallPreview);
    call(stage_.endUsagePreview);
    call(stage_.endAgentPreview);
    call(stage_.endTrayPreview);
}
