// The guided tour's hold on the island and on the services it fills with sample content.

#include "core/AppModel.h"

#include "agents/ClaudeUsageService.h"
#include "calendar/CallSessionMonitor.h"
#include "media/MediaRemoteService.h"
#include "tray/TrayStore.h"

DemoDirector::Stage AppModel::demoStage()
{
    // The director lives inside the model, so the model outlives every call.
    return {
        .closeExpanded = [this] { closeExpanded(); },
        .select = [this](island::IslandActivity activity) { select(activity); },
        .presentPeek = [this](const TransientRequest& request) { presentTransient(request); },
        .refreshCompactAccessory = [this] { refreshCompactAccessory(); },
        .runningChanged = [this](bool running) { emit demoRunningChanged(running); },
        .hangsFromNotch = [this] { return usesNotchAttachedShape(); },

        .showNowPlayingPreview = [this] { services_.media().injectPreviewNowPlaying(); },
        .showTrayPreview = [this] { services_.shelf().injectPreview(); },
        .showCallPreview =
            [this] {
                CallSessionMonitor& calls = services_.callMonitor();
                calls.setDemoFrozen(true);
                calls.setActive(DemoDirector::sampleCall(scheduler_.clock().wallNow()));
                emit calls.sessionChanged();
            },
        // The sample coding agent in front arrives with the agent views.
        .showAgentPreview = [this] { agents_.injectPreview(AgentStatus::State::working); },
        .showUsagePreview = [this] { services_.claudeUsage().injectPreview(); },

        .endNowPlayingPreview = [this] { services_.media().endPreview(); },
        .endCallPreview =
            [this] {
                CallSessionMonitor& calls = services_.callMonitor();
                calls.setDemoFrozen(false);
                calls.setActive(std::nullopt);
                emit calls.sessionChanged();
            },
        .endUsagePreview = [this] { services_.claudeUsage().endPreview(); },
        .endAgentPreview = [this] { agents_.restorePreview(); },
        .endTrayPreview = [this] { services_.shelf().endPreview(); },
    };
}
