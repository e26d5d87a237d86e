#pragma once

#include "core/AppModel.h"
#include "shell/stage/IslandPanelController.h"

#include "IslandState.h"
#include "ScreenshotReport.h"

#include <QImage>
#include <QString>

namespace screenshots {

// Photographs the island in a state and checks the picture: in it the island (the pixels darker
// than the desk) must be where the layout rule puts it, as tall as the rule says, as wide halfway
// down as its outline, with nothing drawn outside it but an open menu, and the state's own check
// must pass. Saves each picture as PREFIX-<state>.png and reports each state.
class Photographer {
public:
    Photographer(AppModel& model, IslandPanelController& island, QString prefix, ScreenshotReport& report);

    // Enters the state, lets the island settle, saves the screen and checks it; answers whether
    // the picture matched.
    bool take(const State& state);

private:
    struct Verdict {
        bool ok;
        // What was measured, and what is wrong.
        QString detail;
    };
    // The island in `shot` against the layout, and the state's own check. `before`, the screen
    // just before the state opened its menu, stands in for the menu's part of the picture.
    Verdict judge(const State& state, const QImage& shot, const QImage& before) const;

    AppModel& model_;
    IslandPanelController& island_;
    QString prefix_;
    ScreenshotReport& report_;
};

}  // namespace screenshots
