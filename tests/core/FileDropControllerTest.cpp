#include "core/FileDropController.h"

#include "foundation/VirtualScheduler.h"
#include "support/FakeIslandStage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

using island::IslandActivity;
using island::IslandPresentation;
using Zone = FileDropController::Zone;

namespace {

class FileDropControllerTest : public ::testing::Test {
protected:
    FileDropControllerTest()
    {
        drops.destinations = {
            .airDrop = [this](const QList<QUrl>& files) { sent[Zone::airDrop].append(files); },
            .link = [this](const QList<QUrl>& files) { sent[Zone::link].append(files); },
            .tray = [this](const QList<QUrl>& files) { sent[Zone::tray].append(files); },
        };
    }

    QUrl file(const QString& name)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return QUrl::fromLocalFile(f.fileName());
    }

    QTemporaryDir dir;
    VirtualScheduler scheduler;
    FakeIslandStage island;
    FileDropController drops{scheduler, island};
    std::map<Zone, QList<QUrl>> sent;
};

TEST_F(FileDropControllerTest, EachDropOnAZoneHandsOverItsOwnFiles)
{
    const QUrl earlier = file("notes.txt");
    const QUrl report = file("report.pdf");
    const QUrl photo = file("photo.jpg");
    drops.completeDrop({earlier}, std::nullopt);  // on the card, no zone: waits
    drops.completeDrop({report}, Zone::airDrop);
    scheduler.advance(0.1);
    drops.completeDrop({photo}, Zone::tray);
    scheduler.advance(0.13);
    EXPECT_EQ(sent[Zone::airDrop], (QList<QUrl>{earlier, report})) << "the first drop takes what waited with it";
    EXPECT_TRUE(sent[Zone::tray].isEmpty()) << "still absorbing";
    EXPECT_EQ(drops.absorbingZone(), Zone::tray);

    scheduler.advance(0.2);
    EXPECT_EQ(sent[Zone::tray], QList<QUrl>{photo});
    EXPECT_EQ(island.shown, IslandPresentation::expanded(IslandActivity::shelf));
    EXPECT_TRUE(drops.pendingURLs().isEmpty());
    EXPECT_EQ(drops.absorbingZone(), std::nullopt);
}

TEST_F(FileDropControllerTest, WhatArrivesDuringAnAbsorbIsNeitherLostNorSentTwice)
{
    // A zone button pressed while another zone absorbs: the absorbing files stay with their zone.
    const QUrl report = file("report.pdf");
    drops.completeDrop({report}, Zone::airDrop);
    scheduler.advance(0.05);
    drops.runZone(Zone::link);
    scheduler.advance(1);
    EXPECT_EQ(sent[Zone::airDrop], QList<QUrl>{report});
    EXPECT_TRUE(sent[Zone::link].isEmpty());

    // Two drops on one zone make one transfer; a drop on no zone goes with the absorb.
    sent.clear();
    const QUrl a = file("a.txt");
    const QUrl b = file("b.txt");
    const QUrl c = file("c.txt");
    drops.beginDrag();
    drops.completeDrop({a}, Zone::link);
    drops.completeDrop({b}, Zone::link);
    drops.completeDrop({c}, std::nullopt);
    scheduler.advance(1);
    EXPECT_EQ(sent[Zone::link], (QList<QUrl>{a, b, c}));
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(FileDropControllerTest, ClosingTheIslandBetweenTwoHandOversTakesTheSecondBack)
{
    drops.completeDrop({file("report.pdf")}, Zone::tray);
    scheduler.advance(0.1);
    drops.completeDrop({file("photo.jpg")}, Zone::link);
    scheduler.advance(0.13);  // the tray has its file, the island is on the tray's card
    ASSERT_EQ(sent[Zone::tray].size(), 1);
    island.closeExpanded();
    scheduler.advance(1);
    EXPECT_TRUE(sent[Zone::link].isEmpty());
    EXPECT_EQ(island.shown, IslandPresentation::compact());
}

TEST_F(FileDropControllerTest, LeavingTheCardWhileAZoneAbsorbsTakesTheFilesBack)
{
    drops.completeDrop({file("report.pdf")}, Zone::link);
    drops.clear();
    scheduler.advance(1);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(drops.pendingURLs().isEmpty());
}

TEST_F(FileDropControllerTest, PreviewSamplesAreShownButNeverSent)
{
    const QUrl sample = QUrl::fromLocalFile("/nonexistent/Brief.pdf");
    drops.prepareSamples({sample});
    EXPECT_EQ(drops.pendingURLs(), QList<QUrl>{sample});
    EXPECT_EQ(island.shown, IslandPresentation::expanded(IslandActivity::fileDrop));

    drops.runZone(Zone::airDrop);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(island.shown, IslandPresentation::compact()) << "only samples: the preview ends";

    const QUrl real = file("real.txt");
    drops.prepareSamples({sample});
    drops.prepare({real});
    drops.runZone(Zone::tray);
    EXPECT_EQ(sent[Zone::tray], QList<QUrl>{real});
}

TEST_F(FileDropControllerTest, ALockedScreenTakesNoDrops)
{
    island.locked = true;
    drops.beginDrag();
    drops.completeDrop({file("report.pdf")}, Zone::tray);
    scheduler.advance(1);
    EXPECT_EQ(island.shown, IslandPresentation::compact());
    EXPECT_TRUE(sent.empty());
}

TEST_F(FileDropControllerTest, ADragThatLeavesClosesTheEmptyCardAfterADelay)
{
    drops.beginDrag();
    drops.endDrag();
    scheduler.advance(0.3);
    drops.beginDrag();  // back in time
    scheduler.advance(1);
    EXPECT_EQ(island.shown, IslandPresentation::expanded(IslandActivity::fileDrop));

    drops.endDrag();
    scheduler.advance(0.43);
    EXPECT_EQ(island.shown, IslandPresentation::compact());
}

}  // namespace

TEST_F(FileDropControllerTest, OnlyExistingLocalFilesAndFoldersAreTakenByTheirOwnPath)
{
    const QString report = file("report.pdf").toLocalFile();
    const QString folder = dir.filePath("Photos");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString pipe = dir.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString socketPath = dir.filePath("socket");
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, QFile::encodeName(socketPath).constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const auto link = [this](const QString& target, const QString& name) {
        EXPECT_TRUE(QFile::link(target, dir.filePath(name)));
        return QUrl::fromLocalFile(dir.filePath(name));
    };

    const QByteArray here = QUrl::fromLocalFile(dir.path()).toEncoded();
    const struct {
        const char* name;
        QUrl url;
        QList<QUrl> taken;
        QString unnamed = {};  // what is said of a path nothing can name
    } cases[] = {
        {"a file", QUrl::fromLocalFile(report), {QUrl::fromLocalFile(report)}},
        {"a folder", QUrl::fromLocalFile(folder), {QUrl::fromLocalFile(folder)}},
        {"a file through a link", link(report, "report-link"), {QUrl::fromLocalFile(report)}},
        {"a folder through a link", link(folder, "photos-link"), {QUrl::fromLocalFile(folder)}},
        {"a path through ..", QUrl::fromLocalFile(folder + "/../report.pdf"), {QUrl::fromLocalFile(report)}},
        {"on localhost", QUrl("file://localhost" + report), {QUrl::fromLocalFile(report)}},
        {"a missing file", QUrl::fromLocalFile(dir.filePath("gone.txt")), {}},
        {"a dangling link", link(dir.filePath("gone.txt"), "dangling"), {}},
        {"a pipe", QUrl::fromLocalFile(pipe), {}},
        {"a link to a pipe", link(pipe, "pipe-link"), {}},
        {"a socket", QUrl::fromLocalFile(socketPath), {}},
        {"a device", QUrl::fromLocalFile("/dev/null"), {}},
        {"a web link", QUrl("https://example.com/report.pdf"), {}},
        {"a share", QUrl("smb://server/share/report.pdf"), {}},
        {"a file of another machine", QUrl("file://elsewhere" + report), {}},
        {"a relative path", QUrl("file:report.pdf"), {}},
        {"a name that is no UTF-8", QUrl::fromEncoded(here + "/caf%E9.txt"), {}, QStringLiteral("caf\\xE9.txt")},
        {"in a folder that is no UTF-8", QUrl::fromEncoded(here + "/%FF/ok.txt"), {}, QStringLiteral("\\xFF/ok.txt")},
        {"a web link that is no UTF-8", QUrl::fromEncoded("https://example.com/caf%E9.txt"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList unnamed;
        EXPECT_EQ(FileDropController::existingLocalFiles({c.url}, nullptr, &unnamed), c.taken);
        EXPECT_EQ(unnamed, c.unnamed.isEmpty() ? QStringList() : QStringList{c.unnamed});
    }
    EXPECT_EQ(FileDropController::existingLocalFiles({QUrl::fromLocalFile(report), cases[2].url, cases[1].url}),
              (QList<QUrl>{QUrl::fromLocalFile(report), QUrl::fromLocalFile(folder)}))
        << "a file named twice is taken once";
    ::close(socket);
}

TEST_F(FileDropControllerTest, ZonesAreHitOnlyWhileTheCardShowsThemAndNeverAfterItCloses)
{
    const QRectF airDropFrame(20, 120, 130, 58), trayFrame(320, 120, 130, 58);
    drops.setZoneFrame(Zone::airDrop, airDropFrame);
    drops.setZoneFrame(Zone::tray, trayFrame);
    EXPECT_EQ(drops.zoneAt(trayFrame.center()), std::nullopt) << "no card on screen";

    drops.beginDrag();
    EXPECT_EQ(drops.zoneAt(airDropFrame.center()), Zone::airDrop);
    EXPECT_EQ(drops.zoneAt(trayFrame.center()), Zone::tray);
    EXPECT_EQ(drops.zoneAt({200, 150}), std::nullopt) << "between the zones";

    // A zone that leaves the card takes its frame with it.
    drops.removeZoneFrame(Zone::tray);
    EXPECT_EQ(drops.zoneAt(trayFrame.center()), std::nullopt);

    // The card goes: nothing of its zones stays behind for the next drag.
    drops.clear();
    island.closeExpanded();
    EXPECT_TRUE(drops.zoneFrames().empty());
    drops.beginDrag();
    EXPECT_EQ(drops.zoneAt(airDropFrame.center()), std::nullopt);
    drops.completeDrop({file("report.pdf")}, drops.zoneAt(airDropFrame.center()));
    scheduler.advance(1);
    EXPECT_TRUE(sent.empty()) << "the files wait on the card for a choice";
    EXPECT_EQ(drops.pendingURLs().size(), 1);
}
