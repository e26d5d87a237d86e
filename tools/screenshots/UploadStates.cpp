#include "IslandRoom.h"

#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "shell/tray/CompactTrayViews.h"
#include "tray/CloudShareService.h"

namespace screenshots {

namespace {

using Phase = CloudShareService::Phase;

class UploadStates final : public IslandRoom {
public:
    using IslandRoom::IslandRoom;

    QList<State> states() override
    {
        const IslandPresentation card = IslandPresentation::expanded(IslandActivity::upload);
        return {
            {"upload-connecting",
             [this] {
                 model.services().cloudShare().setPhase(Phase::connecting());
                 model.select(IslandActivity::upload);
             },
             card,
             both(cardShowsColours({}),
                  namesShow({"Connecting Google Drive", "Finish the sign-in in your browser", "Cancel"}))},
            {"upload-progress", share(Phase::uploading("Quarterly report.pdf", 0.426)), card,
             both(cardShowsColours({IslandTheme::accentBlue()}, 300),
                  namesShow({"Uploading Quarterly report.pdf", "To your Drive · anyone with the link can view"}))},
            {"upload-completed",
             share(Phase::completed("https://drive.google.com/file/d/1AbCdEfGhIjKlMnOp/view?usp=drivesdk")), card,
             both(cardShowsColours({IslandTheme::systemGreen(), IslandTheme::accentBlue(), QColor(Qt::white)}, 150),
                  namesShow({"Link Copied", "On your clipboard — paste it anywhere", "QR code for the share link",
                             "Copy again", "Done"}))},
            {"upload-failed", share(Phase::failed("Drive refused the upload session.")), card,
             both(cardShowsColours({IslandTheme::systemRed()}, 40),
                  namesShow({"Share Failed", "Drive refused the upload session.", "Try Again", "Done"}))},
            {"upload-compact", [this] { uploadBeside(); }, IslandPresentation::compact(),
             [this](const QImage& shot) { return ringShows(shot); }},
        };
    }

private:
    // The share moves on to `phase`.
    std::function<void()> share(const Phase& phase) const
    {
        return [=, this] { model.services().cloudShare().setPhase(phase); };
    }
    // The island closed on an upload under way: its ring beside the notch.
    void uploadBeside() const
    {
        model.closeExpanded();
        pointAway();
        model.services().cloudShare().setPhase(Phase::uploading("Quarterly report.pdf", 0.62));
        model.refreshCompactAccessory();
    }
    // The ring says how far the upload is.
    QString ringShows(const QImage& shot) const
    {
        CompactUploadIslandView* ring = shownBeside<CompactUploadIslandView>(island.panel());
        if (!ring || !ring->percent()) return QStringLiteral("no upload ring beside the notch");
        if (ring->percent()->text() != QStringLiteral("62%"))
            return QStringLiteral("the ring says %1").arg(ring->percent()->text());
        return accessoryShows({IslandTheme::accentBlue()})(shot);
    }
};

}  // namespace

std::unique_ptr<IslandRoom> uploadStates(const IslandRig& rig) { return std::make_unique<UploadStates>(rig); }

}  // namespace screenshots
