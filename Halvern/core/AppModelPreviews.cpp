// The settings window's activity previews.

#include "core/AppModel.h"

#include "foundation/AppSettings.h"
#include "foundation/Haptics.h"

#include "media/FocusTimerService.h"
#include "media/MediaRemoteService.h"
#include "sensing/SystemTelemetryService.h"

using island::IslandActivity;
using island::IslandPresentation;

namespace {

// What the previews show where the desktop has no live state to offer.
const QString kSampleCaller = QStringLiteral("Maya Lindqvist");
const QString kSampleCallSource = QStringLiteral("from iPhone");
const QUrl kSampleBrief = QUrl::fromLocalFile(QStringLiteral("/tmp/Project Brief.pdf"));
const QUrl kSamplePresentation = QUrl::fromLocalFile(QStringLiteral("/tmp/Presentation.key"));
constexpr double kSampleDictationLevel = 0.62;

}  // namespace

void AppModel::presentPreviewPeek(IslandActivity activity)
{
    struct Content {
        QString title;
        QString subtitle;
        std::optional<double> value;
        QString symbol;
        std::optional<bool> deviceConnected;
    };
    const auto content = [&]() -> Content {
        switch (activity) {
        case IslandActivity::media: {
            const MediaState state = services_.media().state();
            return {state.title.isEmpty() ? QStringLiteral("Now Playing") : state.title, state.artist,
                    playedFraction(state), QStringLiteral("play.fill"), std::nullopt};
        }
        case IslandActivity::volume: {
            const AudioSnapshot audio = services_.systemTelemetry().audio();
            return {QStringLiteral("Sound"), QStringLiteral("Built-in Speakers"), audio.isMuted ? 0.0 : audio.level,
                    audio.isMuted ? QStringLiteral("speaker.slash.fill") : QStringLiteral("speaker.wave.2.fill"),
                    std::nullopt};
        }
        case IslandActivity::brightness:
            return {QStringLiteral("Display"), QStringLiteral("Built-in Display"),
                    services_.systemTelemetry().brightness(), QStringLiteral("sun.max.fill"), std::nullopt};
        case IslandActivity::battery: {
            const BatterySnapshot battery = services_.systemTelemetry().battery();
            return {battery.isCharging ? QStringLiteral("Charging") : QStringLiteral("Battery"), battery.statusText(),
                    battery.level,
                    battery.isCharging ? QStringLiteral("bolt.fill") : QStringLiteral("battery.75percent"),
                    std::nullopt};
        }
        case IslandActivity::connectivity:
            return {QStringLiteral("AirPods Pro"), QStringLiteral("Connected"), std::nullopt,
                    QStringLiteral("airpodspro"), true};
        case IslandActivity::transcribe:
            return {QStringLiteral("Transcribe"), QStringLiteral("Listening"), kSampleDictationLevel,
                    QStringLiteral("mic.fill"), std::nullopt};
        default:  // focus
            return {QStringLiteral("Focus Timer"),
                    services_.focusTimer().isRunning() ? QStringLiteral("In progress") : QStringLiteral("Ready"),
                    services_.focusTimer().progress(), QStringLiteral("timer"), std::nullopt};
        }
    }();
    // The island was just reset, so nothing holds the preview back.
    presentTransient({.kind = activity,
                      .title = content.title,
                      .subtitle = content.subtitle,
                      .value = content.value,
                      .symbol = content.symbol,
                      .force = true,
                      .duration = settings_.activityDuration(),
                      .deviceConnected = content.deviceConnected});
}

void AppModel::showForPreview(IslandActivity activity)
{
    dismissTask_.cancel();
    setPinnedOpen(false);
    endPeek();

    switch (activity) {
    case IslandActivity::media:
    case IslandActivity::volume:
    case IslandActivity::brightness:
    case IslandActivity::battery:
    case IslandActivity::connectivity:
    case IslandActivity::transcribe:
    case IslandActivity::focus: presentPreviewPeek(activity); return;
    case IslandActivity::airdrop:
        // The service shows a sending transfer of the sample without sending anything.
        services_.airDrop().preview({kSampleBrief});
        if (lockAllows(IslandActivity::airdrop)) expandPinned(IslandActivity::airdrop, false);
        return;
    case IslandActivity::fileDrop: drops_.prepareSamples({kSampleBrief, kSamplePresentation}); return;
    case IslandActivity::call: incomingCalls_.show(kSampleCaller, kSampleCallSource); return;
    case IslandActivity::notification: return;
    case IslandActivity::calendar:
    case IslandActivity::shelf:
    case IslandActivity::system:
    case IslandActivity::home:
    case IslandActivity::skin:
    case IslandActivity::meeting:
    case IslandActivity::upload:
        setSelectedActivity(activity);
        open();
        return;
    }
}
