#include "IslandRoom.h"

#include "sensing/DownloadsMonitor.h"
#include "sensing/PrivacyUseMonitor.h"
#include "shell/kit/IslandTheme.h"

namespace screenshots {

namespace {

class AccessoryStates final : public IslandRoom {
public:
    using IslandRoom::IslandRoom;

    QList<State> states() override
    {
        return {
            {"camera", privacy(true, false), IslandPresentation::compact(),
             accessoryShows({IslandTheme::systemGreen()})},
            {"camera-hover", [this] { pointAtIsland(); }, IslandPresentation::hover()},
            {"camera-microphone", privacy(true, true), IslandPresentation::compact(),
             accessoryShows({IslandTheme::systemGreen(), IslandTheme::systemOrange()})},
            {"microphone", privacy(false, true), IslandPresentation::compact(),
             accessoryShows({IslandTheme::systemOrange()})},
            {"download",
             [this] {
                 privacy(false, false)();
                 downloading(1)();
             },
             IslandPresentation::compact(), accessoryShows({IslandTheme::accentBlue()})},
            {"downloads", downloading(2), IslandPresentation::compact(), accessoryShows({IslandTheme::accentBlue()})},
            {"caps-lock-on",
             [this] {
                 model.services().downloads().setActive(std::nullopt);
                 model.flashCapsLock(true);
             },
             IslandPresentation::compact(),
             accessoryShows({IslandTheme::primary()}),
             {},
             kFlashSettleMilliseconds},
            {"caps-lock-off",
             [this] { model.flashCapsLock(false); },
             IslandPresentation::compact(),
             accessoryShows({whiteOnBody(0.45)}),
             {},
             kFlashSettleMilliseconds},
            {"focus-on", [this] { model.flashDND(true); }, IslandPresentation::compact(),
             accessoryShows({IslandTheme::systemIndigo()})},
        };
    }

private:
    // The pointer away, and the camera and the microphone in use as `camera` and `microphone` say.
    std::function<void()> privacy(bool camera, bool microphone) const
    {
        return [=, this] {
            pointAway();
            model.services().privacy().takeReading(camera, microphone);
            model.refreshCompactAccessory();
        };
    }

    // `count` downloads under way.
    std::function<void()> downloading(int count) const
    {
        return [=, this] { model.services().downloads().setActive(DownloadProgress{3'400'000LL * count, count}); };
    }
};

}  // namespace

std::unique_ptr<IslandRoom> accessoryStates(const IslandRig& rig) { return std::make_unique<AccessoryStates>(rig); }

}  // namespace screenshots
