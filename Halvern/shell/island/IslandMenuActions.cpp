#include "shell/island/IslandMenuActions.h"

#include "core/AppModel.h"

IslandMenuActions islandMenuActions(AppModel& model)
{
    AppModel* target = &model;
    return {
        .select = [target](island::IslandActivity activity) { target->select(activity); },
        .collapse = [target] { target->closeExpanded(); },
        .openSettings =
            [target](std::optional<QString> page) {
                if (target->openSettings) target->openSettings(std::move(page));
            },
        .togglePinned = [target] { target->togglePinned(); },
        .toggleTranscription = [target] { target->toggleTranscription(); },
        .showWelcome =
            [target] {
                if (target->showWelcome) target->showWelcome();
            },
    };
}
