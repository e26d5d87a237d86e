#include "support/AppModelHarness.h"

#include "tray/AirDropService.h"
#include "tray/CloudShareService.h"
#include "tray/TrayStore.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using A = island::IslandActivity;
using P = island::IslandPresentation;
using Zone = AppModel::DropZoneKind;
using Cue = SoundEffects::Cue;

namespace {

class AppModelDrops : public ::testing::Test {
protected:
    QUrl file(const QString& name)
    {
        QFile f(h.dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return QUrl::fromLocalFile(f.fileName());
    }
    QUrl folder(const QString& name)
    {
        EXPECT_TRUE(QDir(h.dir.path()).mkpath(name));
        return QUrl::fromLocalFile(h.dir.filePath(name));
    }
    bool fileDropCardOpen() const { return h.model.presentation() == P::expanded(A::fileDrop); }

    AppModelHarness h;
};

AirDropSnapshot snapshot(AirDropPhase phase, const QStringList& names)
{
    QList<QUrl> files;
    for (const QString& name : names) files.append(QUrl::fromLocalFile("/home/ada/" + name));
    return {std::move(phase), files};
}

}  // namespace

TEST_F(AppModelDrops, DragThatLeavesClosesAfterADelayUnlessItComesBack)
{
    h.model.drops().beginDrag();
    EXPECT_TRUE(fileDropCardOpen());
    EXPECT_TRUE(h.model.isPinnedOpen());
    EXPECT_EQ(h.haptics.ticks(), 0);
    h.model.drops().setDraggingPreviewURLs({file("a.txt")});
    h.model.drops().setActiveZone(Zone::tray);

    h.model.drops().endDrag();
    h.advance(0.3);
    h.model.drops().beginDrag();  // back within the delay
    h.advance(1);
    EXPECT_TRUE(fileDropCardOpen());

    h.model.drops().endDrag();
    h.advance(0.41);
    EXPECT_TRUE(fileDropCardOpen());
    h.advance(0.02);
    EXPECT_EQ(h.model.presentation(), P::compact());
    EXPECT_FALSE(h.model.drops().activeZone());
    EXPECT_TRUE(h.model.drops().draggingPreviewURLs().isEmpty());
}

TEST_F(AppModelDrops, OnlyExistingLocalFilesAndFoldersAreTakenOnce)
{
    const QUrl report = file("report.pdf");
    const QUrl photos = folder("Photos");
    h.model.drops().completeDrop(
        {QUrl("https://example.com/a.pdf"), report, QUrl::fromLocalFile(h.dir.filePath("gone.txt")), photos,
         QUrl("smb://server/share/b.pdf")},
        std::nullopt);
    h.model.drops().completeDrop({report}, std::nullopt);
    EXPECT_EQ(h.model.drops().pendingURLs(), (QList<QUrl>{report, photos}));
    EXPECT_TRUE(fileDropCardOpen());

    h.model.drops().setDraggingPreviewURLs({QUrl("https://example.com/c.png"), report});
    EXPECT_EQ(h.model.drops().draggingPreviewURLs(), QList<QUrl>{report});
}

TEST_F(AppModelDrops, DropWithoutUsableFilesCountsAsTheDragLeaving)
{
    h.model.drops().beginDrag();
    h.model.drops().completeDrop({QUrl("https://example.com/a.pdf")}, Zone::airDrop);
    EXPECT_FALSE(h.model.drops().absorbingZone());
    h.advance(0.43);
    EXPECT_EQ(h.model.presentation(), P::compact());
    EXPECT_TRUE(h.model.services().airDrop().files().isEmpty());
}

TEST_F(AppModelDrops, DropOnAZoneAbsorbsThenHandsTheFilesOver)
{
    struct Row {
        Zone zone;
        A opens;
    };
    const Row rows[] = {{Zone::airDrop, A::airdrop}, {Zone::link, A::upload}, {Zone::tray, A::shelf}};
    for (const Row& row : rows) {
        AppModelHarness x;
        QFile f(x.dir.filePath("report.pdf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        const QUrl report = QUrl::fromLocalFile(f.fileName());

        x.model.drops().beginDrag();
        x.model.drops().completeDrop({report}, row.zone);
        EXPECT_EQ(x.model.drops().absorbingZone(), row.zone);
        x.advance(0.21);
        EXPECT_EQ(x.model.presentation(), P::expanded(A::fileDrop));
        x.advance(0.02);
        EXPECT_FALSE(x.model.drops().absorbingZone());
        EXPECT_EQ(x.model.presentation(), P::expanded(row.opens));
        EXPECT_TRUE(x.model.isPinnedOpen());
        EXPECT_TRUE(x.model.drops().pendingURLs().isEmpty());
        switch (row.zone) {
        case Zone::airDrop: EXPECT_EQ(x.model.services().airDrop().files(), QList<QUrl>{report}); break;
        case Zone::link: EXPECT_EQ(x.model.services().cloudShare().lastURLs(), QList<QUrl>{report}); break;
        case Zone::tray: EXPECT_EQ(x.model.services().shelf().items().size(), 1); break;
        }
    }
}

TEST_F(AppModelDrops, TwoDropsDuringTheAbsorbEachReachTheirOwnZone)
{
    const QUrl report = file("report.pdf");
    const QUrl photo = file("photo.jpg");
    h.model.drops().beginDrag();
    h.model.drops().completeDrop({report}, Zone::tray);
    h.advance(0.1);
    h.model.drops().completeDrop({photo}, Zone::link);
    EXPECT_EQ(h.model.drops().absorbingZone(), Zone::link);
    h.advance(1);

    ASSERT_EQ(h.model.services().shelf().items().size(), 1);
    EXPECT_EQ(h.model.services().shelf().items().first().filePath, report.toLocalFile());
    EXPECT_EQ(h.model.services().cloudShare().lastURLs(), QList<QUrl>{photo});
    EXPECT_EQ(h.model.presentation(), P::expanded(A::upload)) << "the later transfer's card";
    EXPECT_TRUE(h.model.drops().pendingURLs().isEmpty());
}

TEST_F(AppModelDrops, LeavingTheCardDropsEverythingPending)
{
    const QUrl report = file("report.pdf");
    h.model.drops().completeDrop({report}, std::nullopt);
    h.model.closeExpanded();
    EXPECT_TRUE(h.model.drops().pendingURLs().isEmpty());

    // Closed while the zone absorbs: nothing reaches the transfer.
    h.model.drops().completeDrop({report}, Zone::link);
    h.model.closeExpanded();
    h.advance(1);
    EXPECT_EQ(h.model.presentation(), P::compact());
    EXPECT_TRUE(h.model.services().cloudShare().lastURLs().isEmpty());
    EXPECT_FALSE(h.model.drops().absorbingZone());
}

TEST_F(AppModelDrops, ZoneActionsWithNothingPendingDoNothing)
{
    h.model.drops().runZone(Zone::airDrop);
    h.model.drops().runZone(Zone::link);
    h.model.drops().runZone(Zone::tray);
    h.model.airDropTrayItem({});
    EXPECT_EQ(h.model.presentation(), P::compact());
    EXPECT_EQ(h.haptics.ticks(), 0);
}

TEST_F(AppModelDrops, EnteringAZoneTicksOnce)
{
    h.model.drops().setActiveZone(Zone::link);
    h.model.drops().setActiveZone(Zone::link);
    h.model.drops().setActiveZone(std::nullopt);
    h.model.drops().setActiveZone(Zone::tray);
    EXPECT_EQ(h.haptics.ticks(), 2);
}

TEST_F(AppModelDrops, LockedScreenTakesNoDrops)
{
    h.model.setScreenLocked(true);
    h.model.drops().beginDrag();
    h.model.drops().completeDrop({file("report.pdf")}, Zone::airDrop);
    h.advance(1);
    EXPECT_EQ(h.model.presentation(), P::compact());
    EXPECT_TRUE(h.model.drops().pendingURLs().isEmpty());
    EXPECT_TRUE(h.model.services().airDrop().files().isEmpty());
}

TEST_F(AppModelDrops, AirDropPeekTexts)
{
    struct Row {
        AirDropSnapshot snapshot;
        QString title;
        QString subtitle;
    };
    const Row rows[] = {
        {snapshot(AirDropPhase::sending(), {"report.pdf"}), "Send to device", "report.pdf"},
        {snapshot(AirDropPhase::sending(), {"a", "b"}), "Send to device", "2 items"},
        {snapshot(AirDropPhase::completed(), {"report.pdf"}), "Send Complete", "Sent report.pdf"},
        {snapshot(AirDropPhase::completed(), {"a", "b", "c"}), "Send Complete", "Sent 3 items"},
        {snapshot(AirDropPhase::failed("Declined"), {"a"}), "Send Failed", "Declined"},
    };
    for (const Row& row : rows) {
        h.model.showAirDropHUD(row.snapshot);
        ASSERT_EQ(h.model.presentation(), P::peek(A::airdrop));
        EXPECT_EQ(h.model.transientActivity()->title, row.title);
        EXPECT_EQ(h.model.transientActivity()->subtitle, row.subtitle);
        EXPECT_EQ(h.model.transientActivity()->symbol, "dot.radiowaves.left.and.right");
    }
}

TEST_F(AppModelDrops, AirDropPeekLifetimes)
{
    h.model.showAirDropHUD(snapshot(AirDropPhase::idle(), {}));
    EXPECT_EQ(h.model.presentation(), P::compact());

    h.model.handleMediaKeyChange(MediaKeyHUDKind::volume, 0.5, false);
    const int ticks = h.haptics.ticks();
    h.model.services().airDrop().preview({QUrl::fromLocalFile("/home/ada/report.pdf")});
    EXPECT_EQ(h.model.presentation(), P::peek(A::airdrop)) << "replaces any peek";
    EXPECT_EQ(h.haptics.ticks(), ticks) << "sending does not tick";
    h.model.setHovered(true);
    h.advance(44.9);
    EXPECT_EQ(h.model.presentation(), P::peek(A::airdrop));
    h.advance(0.2);
    EXPECT_EQ(h.model.presentation(), P::hover()) << "back at rest, under the pointer";
    EXPECT_TRUE(h.model.services().airDrop().phase().isIdle()) << "the silent transfer was given up";

    h.model.services().airDrop().preview({QUrl::fromLocalFile("/home/ada/report.pdf")});
    h.model.services().airDrop().sharingCompleted();
    EXPECT_EQ(h.model.transientActivity()->title, "Send Complete");
    EXPECT_EQ(h.haptics.ticks(), ticks + 1);
    h.advance(3.7);
    EXPECT_EQ(h.model.presentation(), P::peek(A::airdrop));
    h.advance(0.2);
    EXPECT_EQ(h.model.presentation(), P::hover()) << "the pointer does not hold the AirDrop peek";
    EXPECT_FALSE(h.model.services().airDrop().phase().isIdle()) << "a finished transfer stays for the card";
}

TEST_F(AppModelDrops, AirDropUpdatesRespectThePinAndTheOpenCard)
{
    h.model.select(A::home);
    h.model.services().airDrop().preview({QUrl::fromLocalFile("/home/ada/report.pdf")});
    EXPECT_EQ(h.model.presentation(), P::expanded(A::home)) << "pinned: no peek";

    h.model.openAirDropActivity();
    h.model.services().airDrop().sharingFailed("Declined");
    EXPECT_EQ(h.model.presentation(), P::expanded(A::airdrop)) << "the card shows it";

    h.model.services().airDrop().preview({QUrl::fromLocalFile("/home/ada/report.pdf")});
    h.model.closeExpanded();
    EXPECT_EQ(h.model.presentation(), P::peek(A::airdrop)) << "still sending: back to the progress peek";
}

// Several devices in reach: the transfer waits for the user to choose one on the card. Closed
// before a choice, the island's peek says so and shows no sending spinner; nothing was sent.
TEST_F(AppModelDrops, AChooserClosedBeforeAChoiceWaitsWithoutASendingSpinner)
{
    h.nearby.setDevices({{"a", "Pixel 8"}, {"b", "ThinkPad"}});
    h.model.airDropTrayItem({file("report.pdf")});
    ASSERT_EQ(h.model.presentation(), P::expanded(A::airdrop));
    ASSERT_TRUE(h.model.services().airDrop().isChoosing());
    h.model.closeExpanded();
    ASSERT_EQ(h.model.presentation(), P::peek(A::airdrop));
    EXPECT_TRUE(h.model.transientActivity()->airDropChoosing);
    EXPECT_EQ(h.model.transientActivity()->subtitle, "Choose a device");
    EXPECT_TRUE(h.nearby.shares.empty());

    h.model.openFromPeek(A::airdrop);
    h.model.services().airDrop().sendTo("b");
    h.model.closeExpanded();
    ASSERT_EQ(h.model.presentation(), P::peek(A::airdrop));
    EXPECT_FALSE(h.model.transientActivity()->airDropChoosing) << "sending now";
    EXPECT_EQ(h.model.transientActivity()->subtitle, "report.pdf");
}

TEST_F(AppModelDrops, UploadPhasesSoundOnceAndRefreshTheRing)
{
    using Phase = CloudShareService::Phase;
    CloudShareService& share = h.model.services().cloudShare();
    share.setPhase(Phase::uploading("report.pdf", 0.3));
    EXPECT_EQ(h.model.compactAccessory(), CompactAccessory::upload);
    share.setPhase(Phase::completed("https://drive.example/x"));
    EXPECT_EQ(h.model.compactAccessory(), CompactAccessory::none);
    share.setPhase(Phase::completed("https://drive.example/x"));
    share.setPhase(Phase::failed("Quota"));
    EXPECT_EQ(h.sounds.played, (std::vector<Cue>{Cue::uploadComplete, Cue::uploadError}));

    h.settings.setSoundEffectsEnabled(false);
    share.setPhase(Phase::completed("https://drive.example/y"));
    EXPECT_EQ(h.sounds.played.size(), 2u);
}

TEST_F(AppModelDrops, RevealShowsOnlyExistingFiles)
{
    h.model.revealAirDropFiles();
    const QUrl report = file("report.pdf");
    h.model.services().airDrop().preview({report, QUrl::fromLocalFile("/nonexistent/brief.pdf")});
    h.model.revealAirDropFiles();
    EXPECT_EQ(h.desktop.revealed, (QList<QList<QUrl>>{{report}}));
}
