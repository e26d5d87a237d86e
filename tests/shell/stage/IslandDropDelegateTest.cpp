#include "shell/stage/IslandDropDelegate.h"

#include "core/AppServices.h"
#include "shell/kit/FrameTicker.h"
#include "shell/island/IslandMotion.h"
#include "shell/stage/IslandRootView.h"
#include "support/AppModelHarness.h"
#include "support/ShownRoot.h"
#include "support/PassFrames.h"
#include "tray/TrayStore.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>

#include <ctime>

using island::IslandActivity;
using island::IslandPresentation;
using Zone = FileDropController::Zone;

namespace {

// A drag from another program: Qt asks that program for the whole list at every read of it.
class CountedReads final : public QMimeData {
public:
    mutable int uriListReads = 0;

protected:
    QVariant retrieveData(const QString& type, QMetaType meta) const override
    {
        if (type == u"text/uri-list") ++uriListReads;
        return QMimeData::retrieveData(type, meta);
    }
};

// How long the GUI thread worked on `step`, in milliseconds, by the thread's own clock: what
// the machine's other load takes from it is not the island's doing.
template <typename Step>
double threadMilliseconds(Step&& step)
{
    timespec start{}, end{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    step();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    return (end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) / 1e6;
}

// The most a step may keep the GUI thread busy at once. The sanitizers' checks slow every step
// several times over, so a sanitizer build is held to its own, looser figure.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double kStepBudgetMs = 600;
#else
constexpr double kStepBudgetMs = 100;
#endif

// Drags played on the island's root view as Qt delivers them from the window system.
class IslandDropDelegateTest : public ::testing::Test {
protected:
    IslandDropDelegateTest()
    {
        showRoot(h, motion, root);
        settle();
    }

    void settle() { passFrames(h, 1.5); }

    QUrl file(const QString& name)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return QUrl::fromLocalFile(f.fileName());
    }

    static QMimeData* urls(const QList<QUrl>& list)
    {
        auto* mime = new QMimeData;
        mime->setUrls(list);
        return mime;
    }

    // Sends one drag event; true when the view took it.
    bool send(QEvent::Type type, QPointF position, QMimeData* mime)
    {
        if (type == QEvent::DragEnter) {
            QDragEnterEvent event(position.toPoint(), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(root.get(), &event);
            return event.isAccepted();
        }
        if (type == QEvent::DragMove) {
            QDragMoveEvent event(position.toPoint(), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(root.get(), &event);
            return event.isAccepted();
        }
        QDropEvent event(position, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(root.get(), &event);
        return event.isAccepted();
    }
    void leave()
    {
        QDragLeaveEvent event;
        QCoreApplication::sendEvent(root.get(), &event);
    }

    QPointF islandCentre() const { return root->islandRect().center(); }
    QPointF beside() const { return root->islandRect().topLeft() + QPointF(-6, 10); }
    QPointF inIsland(QPointF islandPoint) const { return root->islandRect().topLeft() + islandPoint; }

    AppModelHarness h;
    QTemporaryDir dir;
    std::unique_ptr<IslandMotion> motion;
    std::unique_ptr<IslandRootView> root;
};

}  // namespace

TEST_F(IslandDropDelegateTest, OnlyDragsThatCarryFilesAreTaken)
{
    const QUrl report = file("report.pdf");
    struct Row {
        const char* name;
        std::function<void(QMimeData&)> fill;
        bool taken;
    };
    const Row rows[] = {
        {"a file", [&](QMimeData& m) { m.setUrls({report}); }, true},
        {"files and text", [&](QMimeData& m) { m.setUrls({report}), m.setText("hello"); }, true},
        {"a web link", [](QMimeData& m) { m.setUrls({QUrl("https://example.com/a.pdf")}); }, false},
        {"text", [](QMimeData& m) { m.setText("hello"); }, false},
    };
    for (const Row& row : rows) {
        QMimeData mime;
        row.fill(mime);
        EXPECT_EQ(send(QEvent::DragEnter, islandCentre(), &mime), row.taken) << row.name;
        EXPECT_EQ(h.model.presentation() == IslandPresentation::expanded(IslandActivity::fileDrop), row.taken)
            << row.name;
        leave();
        h.advance(1);
    }
}

TEST_F(IslandDropDelegateTest, ADragOverTheIslandOpensTheCardWithItsPreviewAndFollowsTheZones)
{
    const QList<QUrl> files{file("a.txt"), file("b.txt"), QUrl::fromLocalFile(dir.filePath("gone.txt"))};
    std::unique_ptr<QMimeData> mime(urls(files));
    int previews = 0;
    QObject::connect(&h.model.drops(), &FileDropController::draggingPreviewURLsChanged, [&] { ++previews; });

    // Beside the outline, still over the panel: nothing opens yet.
    EXPECT_TRUE(send(QEvent::DragEnter, beside(), mime.get()));
    EXPECT_TRUE(h.model.presentation().isCompact());

    send(QEvent::DragMove, islandCentre(), mime.get());
    EXPECT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::fileDrop));
    EXPECT_EQ(h.model.drops().draggingPreviewURLs(), files.first(2));
    settle();

    h.model.drops().setZoneFrame(Zone::airDrop, QRectF(20, 60, 100, 80));
    h.model.drops().setZoneFrame(Zone::tray, QRectF(300, 60, 100, 80));
    send(QEvent::DragMove, inIsland({50, 100}), mime.get());
    EXPECT_EQ(h.model.drops().activeZone(), Zone::airDrop);
    send(QEvent::DragMove, inIsland({200, 100}), mime.get());
    EXPECT_EQ(h.model.drops().activeZone(), std::nullopt);
    send(QEvent::DragMove, inIsland({350, 100}), mime.get());
    EXPECT_EQ(h.model.drops().activeZone(), Zone::tray);
    EXPECT_EQ(previews, 1) << "moving reads the files once, on entering";

    // Leaving clears the zone and lets the card go after its delay.
    leave();
    EXPECT_EQ(h.model.drops().activeZone(), std::nullopt);
    h.advance(0.3);
    EXPECT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::fileDrop));
    h.advance(0.2);
    EXPECT_TRUE(h.model.presentation().isCompact());
}

TEST_F(IslandDropDelegateTest, ADropOnAZoneRunsItsActionAfterTheAbsorb)
{
    const QUrl report = file("report.pdf");
    std::unique_ptr<QMimeData> mime(urls({report, QUrl("https://example.com/x")}));
    send(QEvent::DragEnter, islandCentre(), mime.get());
    settle();
    // The card's Tray zone, where it lies on the island.
    ASSERT_EQ(h.model.drops().zoneFrames().count(Zone::tray), 1u);
    const QPointF tray = h.model.drops().zoneFrames().at(Zone::tray).center();

    // The drag left on its way and came back: the drop cancels the pending close.
    leave();
    send(QEvent::DragEnter, inIsland(tray), mime.get());
    EXPECT_TRUE(send(QEvent::Drop, inIsland(tray), mime.get()));
    EXPECT_EQ(h.model.drops().absorbingZone(), Zone::tray);
    h.advance(0.21);
    EXPECT_TRUE(h.model.services().shelf().items().isEmpty());
    h.advance(0.02);
    EXPECT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::shelf));
    ASSERT_EQ(h.model.services().shelf().items().size(), 1);
    EXPECT_TRUE(h.model.drops().pendingURLs().isEmpty());
}

TEST_F(IslandDropDelegateTest, DropsBesideTheZonesWaitOnTheCardAndDropsOfNothingUsableCountAsLeaving)
{
    const QUrl report = file("report.pdf");
    std::unique_ptr<QMimeData> mime(urls({report}));
    send(QEvent::DragEnter, islandCentre(), mime.get());
    settle();  // the card has opened: its middle lies above the zones
    EXPECT_TRUE(send(QEvent::Drop, islandCentre(), mime.get()));
    h.advance(1);
    EXPECT_EQ(h.model.drops().pendingURLs(), QList<QUrl>{report});
    EXPECT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::fileDrop));

    h.model.closeExpanded();
    settle();
    QFile::remove(report.toLocalFile());  // gone by the time it is dropped
    send(QEvent::DragEnter, islandCentre(), mime.get());
    send(QEvent::Drop, islandCentre(), mime.get());
    h.advance(1);
    EXPECT_TRUE(h.model.drops().pendingURLs().isEmpty());
    EXPECT_TRUE(h.model.presentation().isCompact());
}

// Qt gives a drag's position in its window's coordinates of the moment the drag last moved, and
// gives it again after the enter and at the drop. The card opening grows the island's window on
// both sides while the drag holds still near the island's end: the drop lands where the drag is
// on the screen.
TEST_F(IslandDropDelegateTest, ADragHeldStillKeepsItsPlaceOnTheScreenAsTheWindowGrowsUnderIt)
{
    const QUrl report = file("report.pdf");
    std::unique_ptr<QMimeData> mime(urls({report}));
    const QPointF nearTheLeftEnd(root->islandRect().left() + 20, root->islandRect().center().y());
    EXPECT_TRUE(send(QEvent::DragEnter, nearTheLeftEnd, mime.get()));
    root->setGeometry(root->geometry().adjusted(-128, 0, 128, 0));
    send(QEvent::DragMove, nearTheLeftEnd, mime.get());
    EXPECT_TRUE(send(QEvent::Drop, nearTheLeftEnd, mime.get()));
    h.advance(1);
    EXPECT_EQ(h.model.drops().pendingURLs(), QList<QUrl>{report});
    EXPECT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::fileDrop));
}

// Ten thousand files dragged over the island and dropped on the tray: the list is read once for
// the whole drag, no step of the drag, the drop and its hand-over to the tray keeps the island
// from answering for 100 ms, and the tray takes the drop as one change.
TEST_F(IslandDropDelegateTest, TenThousandDroppedFilesAreReadOnceCheckedAsideAndTakenInOneChange)
{
    QList<QUrl> files;
    for (int i = 0; i < 10000; ++i) files.append(file(QStringLiteral("file %1.txt").arg(i)));
    CountedReads mime;
    mime.setUrls(files);
    int trayChanges = 0;
    QObject::connect(&h.model.services().shelf(), &TrayStore::itemsChanged, [&] { ++trayChanges; });

    double longest = 0;
    const auto answer = [&longest](auto&& step) { longest = std::max(longest, threadMilliseconds(step)); };
    const auto frames = [&](double seconds) {
        for (double t = 0; t < seconds; t += FrameTicker::frameInterval) {
            answer([&] {
                h.advance(FrameTicker::frameInterval);
                QCoreApplication::processEvents();
            });
        }
    };

    // The files are looked at on a worker, as in the app; each turn of the loop is timed.
    h.model.drops().setChecksOnWorker(true);
    const auto turnsUntil = [&](const std::function<bool()>& done) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 60000) {
            answer([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); });
        }
        return done();
    };

    answer([&] { send(QEvent::DragEnter, beside(), &mime); });
    answer([&] { send(QEvent::DragMove, islandCentre(), &mime); });
    ASSERT_TRUE(turnsUntil([&] { return h.model.drops().draggingPreviewURLs().size() == files.size(); }));
    frames(1);
    ASSERT_EQ(h.model.drops().zoneFrames().count(Zone::tray), 1u);
    const QPointF tray = inIsland(h.model.drops().zoneFrames().at(Zone::tray).center());
    for (int move = 0; move < 30; ++move) {
        answer([&] { send(QEvent::DragMove, tray + QPointF(move % 3, 0), &mime); });
    }
    EXPECT_EQ(h.model.drops().activeZone(), Zone::tray);
    answer([&] { EXPECT_TRUE(send(QEvent::Drop, tray, &mime)); });
    ASSERT_TRUE(turnsUntil([&] { return h.model.drops().absorbingZone().has_value(); }));
    EXPECT_LT(longest, kStepBudgetMs) << "dragging and dropping kept the island busy that long at once";
    longest = 0;
    frames(1.5);
    EXPECT_LT(longest, kStepBudgetMs) << "handing the drop to the tray kept the island busy that long at once";

    EXPECT_EQ(mime.uriListReads, 1);
    EXPECT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::shelf));
    EXPECT_EQ(trayChanges, 1);
    ASSERT_EQ(h.model.services().shelf().items().size(), TrayStore::maxItems);
    EXPECT_EQ(h.model.services().shelf().items().first().filePath, files.first().toLocalFile());
}
