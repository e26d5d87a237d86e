#include "IslandRoom.h"

#include "ScreenshotPixels.h"

namespace screenshots {

namespace {

// The greeting is photographed this long after it starts: mid-stroke.
constexpr int kMidStrokeMilliseconds = 1300;

class GreetingStates final : public IslandRoom {
public:
    using IslandRoom::IslandRoom;

    QList<State> states() override
    {
        return {
            {"greeting",
             [this] {
                 model.closeExpanded();
                 model.presentTransient({.kind = IslandActivity::home,
                                         .title = "hello",
                                         .subtitle = "Welcome to Lumeva",
                                         .symbol = "hand.wave.fill",
                                         .force = true,
                                         .duration = 30});
             },
             IslandPresentation::peek(IslandActivity::home),
             [this](const QImage& shot) {
                 const QRect frame = island.currentIslandFrame().toRect();
                 const int ink = countPixels(shot, frame, [](QRgb p) { return lightness(p) > 200; });
                 if (ink < 120) return QStringLiteral("the stroke shows %1 light pixels").arg(ink);
                 return QString();
             },
             {},
             kMidStrokeMilliseconds},
        };
    }
};

}  // namespace

std::unique_ptr<IslandRoom> greetingStates(const IslandRig& rig) { return std::make_unique<GreetingStates>(rig); }

}  // namespace screenshots
