// How long a volume key takes to reach the screen: from the event handed to AppModel until the
// island's panel has painted the peek, on the real scheduler and the platform Qt runs on
// (offscreen, or xcb under a virtual X display). Run by tools/measure.sh.

#include "core/AppModel.h"
#include "foundation/AppSettings.h"
#include "foundation/Scheduler.h"
#include "foundation/SettingsStore.h"
#include "platform/linux/AutostartEntry.h"
#include "platform/SecretStore.h"
#include "platform/fakes/FakeSecretStore.h"
#include "platform/SessionEvents.h"
#include "platform/fakes/FakeSessionEvents.h"
#include "sensing/BluetoothBatteryReader.h"
#include "sensing/MediaKeyInterceptor.h"
#include "sensing/SoundEffects.h"
#include "shell/island/IslandPanel.h"
#include "shell/stage/IslandPanelController.h"
#include "shell/stage/IslandRootView.h"
#include "shell/kit/FontFaces.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmapCache>
#include <QPointer>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Notes when the island's current content paints, after being armed.
class ContentPaintWatch final : public QObject {
public:
    explicit ContentPaintWatch(IslandRootView& root)
        : root_(root)
    {
        qApp->installEventFilter(this);
    }
    ~ContentPaintWatch() override { qApp->removeEventFilter(this); }

    void arm() { painted_ = false; }
    bool painted() const { return painted_; }
    int paints() const { return paints_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget != root_.window() && !root_.window()->isAncestorOf(widget)) return false;
        ++paints_;
        QWidget* content = root_.content();
        if (root_.branch().kind == ContentBranch::Kind::peek && content &&
            (widget == content || content->isAncestorOf(widget))) {
            painted_ = true;
        }
        return false;
    }

private:
    IslandRootView& root_;
    bool painted_ = false;
    int paints_ = 0;
};

// An AppModel on the real scheduler with the island's panel on screen, nothing of the desktop
// behind it.
class Island {
public:
    Island()
        : loginItem_(dir_.filePath("autostart"))
        , settings_(std::make_unique<SettingsStore>(dir_.filePath("settings.ini")), secrets_, loginItem_)
        , state_(dir_.filePath("state.ini"))
        , batteryReader_(scheduler_)
        , model_(settings_, scheduler_, platform())
        , controller_(model_, scheduler_)
        , root_(*qobject_cast<IslandRootView*>(controller_.panel().contentView()))
        , watch_(root_)
    {
        controller_.show();
        settle();
    }

    // Hands the event over and runs the event loop until the peek's content has painted;
    // answers the seconds that took.
    double eventToPeek(double level)
    {
        watch_.arm();
        const Clock::time_point start = Clock::now();
        model_.handleMediaKeyChange(MediaKeyHUDKind::volume, level, false);
        while (!watch_.painted()) QCoreApplication::processEvents();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    // Back to the resting island, and nothing moving any more.
    void rest()
    {
        model_.collapse();
        settle();
    }

    // Runs the event loop until nothing has painted for a while (at most a few seconds).
    void settle()
    {
        QElapsedTimer total;
        total.start();
        QElapsedTimer quiet;
        quiet.start();
        int paints = watch_.paints();
        while (quiet.elapsed() < 250 && total.elapsed() < 4000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (watch_.paints() != paints) {
                paints = watch_.paints();
                quiet.restart();
            }
        }
    }

private:
    AppModel::Platform platform()
    {
        AppModel::Platform p{.sounds = &sounds_, .batteryReader = &batteryReader_};
        p.services.state = &state_;
        p.services.session = &session_;
        return p;
    }

    QTemporaryDir dir_;
    FakeSecretStore secrets_;
    AutostartEntry loginItem_;
    AppSettings settings_;
    SettingsStore state_;
    RealScheduler scheduler_;
    SilentSoundEffects sounds_;
    UnavailableBluetoothBatteryReader batteryReader_;
    FakeSessionEvents session_;
    AppModel model_;
    IslandPanelController controller_;
    IslandRootView& root_;
    ContentPaintWatch watch_;
};

// The island the benchmarks drive; made in main, after the application and gone before it.
Island* gIsland = nullptr;

Island& island() { return *gIsland; }

// Writes the worst and the first of the measured times beside the mean.
void reportSpread(benchmark::State& state, const std::vector<double>& seconds)
{
    if (seconds.empty()) return;
    state.counters["first_ms"] = seconds.front() * 1000;
    state.counters["worst_ms"] = *std::max_element(seconds.begin(), seconds.end()) * 1000;
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    state.counters["median_ms"] = sorted[sorted.size() / 2] * 1000;
}

// Presses the volume key once per iteration, at levels that go round, and times each press
// until the peek has painted; `between` runs untimed after each press.
void pressVolumeKeys(benchmark::State& state, Island& i, const std::function<void()>& between)
{
    std::vector<double> seconds;
    double level = 0.3;
    for (auto _ : state) {
        const double elapsed = i.eventToPeek(level);
        state.SetIterationTime(elapsed);
        seconds.push_back(elapsed);
        state.PauseTiming();
        level = level > 0.8 ? 0.3 : level + 0.05;
        between();
        state.ResumeTiming();
    }
    reportSpread(state, seconds);
}

// A volume key while the island rests: the peek's content is built and grows in.
void BM_VolumeKeyToPeekFromRest(benchmark::State& state)
{
    Island& i = island();
    pressVolumeKeys(state, i, [&i] { i.rest(); });
}
BENCHMARK(BM_VolumeKeyToPeekFromRest)->UseManualTime()->Iterations(25)->Unit(benchmark::kMillisecond);

// The same once the island has rested long enough to let go of what its views drew (the icons
// and the font faces Qt keeps): the peek loads its faces and draws its glyphs again.
void BM_VolumeKeyToPeekAfterRestRelease(benchmark::State& state)
{
    Island& i = island();
    pressVolumeKeys(state, i, [&i] {
        i.rest();
        QPixmapCache::clear();
        FontFaces::letGo();
    });
}
BENCHMARK(BM_VolumeKeyToPeekAfterRestRelease)->UseManualTime()->Iterations(25)->Unit(benchmark::kMillisecond);

// A volume key while the volume peek shows: the peek on screen follows the new level.
void BM_VolumeKeyToPeekWhilePeeking(benchmark::State& state)
{
    Island& i = island();
    i.eventToPeek(0.5);
    i.settle();
    pressVolumeKeys(state, i, [] { QCoreApplication::processEvents(); });
    i.rest();
}
BENCHMARK(BM_VolumeKeyToPeekWhilePeeking)->UseManualTime()->Iterations(25)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Island island;
    gIsland = &island;
    benchmark::RunSpecifiedBenchmarks();
    gIsland = nullptr;
    benchmark::Shutdown();
    return 0;
}
