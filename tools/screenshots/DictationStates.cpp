#include "IslandRoom.h"

#include "dictation/TextInserter.h"
#include "dictation/TranscriptionService.h"
#include "platform/fakes/FakeAccessibleText.h"
#include "platform/fakes/FakeTextTyping.h"
#include "shell/kit/IslandTheme.h"

#include <cmath>
#include <optional>

namespace screenshots {

namespace {

class DictationStates final : public IslandRoom {
public:
    using IslandRoom::IslandRoom;

    QList<State> states() override
    {
        const IslandPresentation panel = IslandPresentation::expanded(IslandActivity::transcribe);
        const QColor recording = QColor::fromRgbF(0.93f, 0.27f, 0.24f);
        const QString harbour = QStringLiteral("Meet me at the harbour at noon and bring the charts");
        return {
            {"dictation-compact",
             [this] {
                 model.closeExpanded();
                 pointAway();
                 dictate(true, {}, std::nullopt, std::nullopt);
             },
             IslandPresentation::compact(), accessoryShows({IslandTheme::systemRed(), whiteOnBody(0.75)})},
            {"dictation-idle",
             [this] {
                 dictate(false, {}, std::nullopt, std::nullopt);
                 model.select(IslandActivity::transcribe);
             },
             panel, cardShowsColours({whiteOnBody(0.14)}, 200)},
            {"dictation-listening", [this] { dictate(true, {}, std::nullopt, std::nullopt); }, panel,
             cardShowsColours({recording}, 200)},
            {"dictation-typing", [=, this] { dictate(true, harbour, QStringLiteral("Text Editor"), std::nullopt); },
             panel, cardShowsColours({recording, QColor::fromRgbF(0.24f, 0.78f, 0.42f)}, 10)},
            {"dictation-error",
             [this] {
                 dictate(false, {}, std::nullopt, QStringLiteral("Microphone not available: Connection refused"));
             },
             panel, cardShowsColours({IslandTheme::systemRed()}, 40)},
            {"dictation-stopped",
             [=, this] {
                 dictate(false,
                         harbour + QStringLiteral(". The tide turns at three, so we should be out past the "
                                                  "lighthouse before then, and back in time for supper tonight."),
                         std::nullopt, std::nullopt);
             },
             panel, cardShowsColours({IslandTheme::accent()}, 40)},
        };
    }

private:
    // Dictation as the service would publish it: listening with a minute on the clock and a
    // lively waveform, the transcript, the app being typed into and the last failure.
    void dictate(bool listening, const QString& transcript, std::optional<QString> app,
                 std::optional<QString> error) const
    {
        TranscriptionService& service = model.services().transcription();
        // The field being typed into is the picture's, not the desktop's.
        model.services().textInserter().setBackends(std::make_unique<FakeTextTyping>(),
                                                    std::make_unique<FakeAccessibleText>());
        model.services().textInserter().focusedAppName = [app] { return app; };
        service.setTranscript(transcript);
        service.setErrorMessage(error);
        if (listening) {
            QList<double> levels;
            for (int i = 0; i < TranscriptionService::kHistoryLength; ++i)
                levels.append(0.15 + 0.75 * std::abs(std::sin(i * 0.45)) * (0.5 + 0.5 * std::sin(i * 0.13)));
            service.setLevelHistory(levels);
            service.setStartedAt(scheduler.clock().wallNow().addSecs(-65));
        } else {
            service.setLevelHistory({});
            service.setStartedAt(std::nullopt);
        }
        service.setListening(listening);
        model.refreshCompactAccessory();
    }
};

}  // namespace

std::unique_ptr<IslandRoom> dictationStates(const IslandRig& rig) { return std::make_unique<DictationStates>(rig); }

}  // namespace screenshots
