#include "IslandRoom.h"

#include "media/ArtworkLookup.h"
#include "media/FocusTimerService.h"
#include "media/MediaRemoteService.h"
#include "shell/kit/IslandTheme.h"

namespace screenshots {

namespace {

class MediaStates final : public IslandRoom {
public:
    using IslandRoom::IslandRoom;

    QList<State> states() override
    {
        return {
            {"now-playing-placeholder",
             [this] {
                 model.services().media().setState(MediaState::placeholder());
                 model.select(IslandActivity::media);
             },
             IslandPresentation::expanded(IslandActivity::media), cardShowsColours({IslandTheme::systemPink()})},
            {"now-playing", [this] { play(); }, IslandPresentation::expanded(IslandActivity::media),
             cardShowsColours({QColor::fromRgbF(0.48f, 0.67f, 0.78f), QColor(134, 85, 116)})},
            {"focus-ruler",
             [this] {
                 model.services().focusTimer().reset(25);
                 model.select(IslandActivity::focus);
             },
             IslandPresentation::expanded(IslandActivity::focus), cardShowsColours({IslandTheme::focusTimer()}, 200)},
            {"focus-running",
             [this] {
                 model.services().focusTimer().start(25);
                 model.select(IslandActivity::focus);
             },
             IslandPresentation::expanded(IslandActivity::focus), cardShowsColours({IslandTheme::focusTimer()}, 200)},
        };
    }

private:
    // A song under way, with its cover.
    void play() const
    {
        MediaState playing;
        playing.title = "Harbour Lights";
        playing.artist = "The Quiet Coast";
        playing.duration = 214;
        playing.elapsed = 83;
        playing.playbackRate = 1;
        playing.artwork = ArtworkLookup::decodeCover(sampleCover());
        playing.updatedAt = scheduler.clock().wallNow();
        model.services().media().setState(playing);
    }
};

}  // namespace

std::unique_ptr<IslandRoom> mediaStates(const IslandRig& rig) { return std::make_unique<MediaStates>(rig); }

}  // namespace screenshots
