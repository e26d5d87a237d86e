#include "IslandRoom.h"

#include "shell/island/CompactFlanks.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "shell/status/CompactAccessoryViews.h"

#include "ScreenshotPixels.h"
#include "ScreenshotText.h"

namespace screenshots {

namespace {

class UpdateStates final : public IslandRoom {
public:
    using IslandRoom::IslandRoom;

    QList<State> states() override
    {
        return {
            {"update-chip", [this] { model.flashUpdate(QStringLiteral("2.1")); }, IslandPresentation::compact(),
             [this](const QImage& shot) { return chipShows(shot); }},
        };
    }

private:
    // An offered update flashes beside the notch: "Update" left of it, "v2.1" and an orange dot
    // right of it.
    QString chipShows(const QImage& shot) const
    {
        CompactUpdateIslandView* chip = shownBeside<CompactUpdateIslandView>(island.panel());
        if (!chip) return QStringLiteral("no update chip beside the notch");
        const QRect left = onScreen(chip->flanks()->leftSide());
        const QRect right = onScreen(chip->flanks()->rightSide());
        const QFont font = IslandLabel::font(11, QFont::DemiBold);
        // A line's box is tighter than its glyphs with their edges: a little room around it.
        const QMargins room(3, 4, 3, 4);
        if (!textShows(shot, left + room, QStringLiteral("Update"), font, IslandTheme::white(0.9)))
            return QStringLiteral("the left side at %1 does not read \"Update\"").arg(describe(left));
        if (!textShows(shot, onScreen(chip->version()) + room, QStringLiteral("v2.1"), font,
                       IslandTheme::secondaryText()))
            return QStringLiteral("the right side at %1 does not read \"v2.1\"").arg(describe(right));
        const int dot = countNear(shot, right, IslandTheme::systemOrange(), 40);
        if (dot < 12) return QStringLiteral("the dot at %1 holds %2 orange pixels").arg(describe(right)).arg(dot);
        return QString();
    }
};

}  // namespace

std::unique_ptr<IslandRoom> updateStates(const IslandRig& rig) { return std::make_unique<UpdateStates>(rig); }

}  // namespace screenshots
