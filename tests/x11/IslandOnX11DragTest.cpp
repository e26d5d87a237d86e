#include "x11/IslandOnX11.h"

#include "core/AppServices.h"
#include "shell/tray/FileDropActivityView.h"
#include "shell/tray/TrayActivityView.h"
#include "shell/tray/TrayCard.h"
#include "shell/tray/TrayCarousel.h"
#include "support/XdndTestSource.h"
#include "tray/TrayStore.h"

#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

using island::IslandActivity;
using island::IslandPresentation;
using Zone = FileDropController::Zone;

namespace {
// The program a drag comes from, on a thread of its own: it answers for its data while the
// island's thread waits for it, as a file manager in another process would.
class DragSourceThread final : public QThread {
public:
    explicit DragSourceThread(QByteArray display)
        : display_(std::move(display))
    {
        start();
        ready_.acquire();
    }
    ~DragSourceThread() override
    {
        quit();
        wait();
    }

    // Runs `step` with the source on its thread and returns when it is done.
    template <typename Step>
    void perform(Step step)
    {
        QMetaObject::invokeMethod(
            context_, [this, &step] { step(*source_); }, Qt::BlockingQueuedConnection);
    }
    bool ask(const std::function<bool(XdndTestSource&)>& question)
    {
        bool answer = false;
        perform([&](XdndTestSource& source) { answer = question(source); });
        return answer;
    }

protected:
    void run() override
    {
        XdndTestSource source(display_);
        QObject context;
        source_ = &source;
        context_ = &context;
        ready_.release();
        exec();
    }

private:
    QByteArray display_;
    QSemaphore ready_;
    XdndTestSource* source_ = nullptr;
    QObject* context_ = nullptr;
};

class IslandOnX11Drag : public IslandOnX11 {
protected:
    void SetUp() override
    {
        IslandOnX11::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        source.emplace(xServer()->displayName());
        ASSERT_TRUE(source->ask([](XdndTestSource& s) { return s.isOpen(); }));
    }

    QUrl file(const QString& name)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return QUrl::fromLocalFile(f.fileName());
    }

    // Presses at the desk and starts dragging what `types` offer.
    void beginDrag(const QList<QByteArray>& types, const QByteArray& data)
    {
        hand->moveTo({300, 800});
        hand->press(1);
        source->perform([&](XdndTestSource& s) { s.beginDrag(types, data); });
        hand->moveTo({500, 600});
    }

    // Another Qt program with a window at `frame`, from which the hand drags `files`, as from
    // a file manager: its drag speaks for itself, as the toolkit does.
    void startQtSource(QProcess& program, QRect frame, const QList<QUrl>& files)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", xServer()->displayName());
        environment.insert("QT_QPA_PLATFORM", "xcb");
        program.setProcessEnvironment(environment);
        QStringList arguments{
            "--frame",
            QStringLiteral("%1,%2,%3,%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())};
        for (const QUrl& url : files) arguments.append(url.toLocalFile());
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(LUMEVA_FILE_DRAG_SOURCE, arguments);
        ASSERT_TRUE(saysNext(program, "shown"));
    }
    // Waits for the program's next line; whether it reads `line`.
    [[nodiscard]] static bool saysNext(QProcess& program, const QByteArray& line)
    {
        if (!QTest::qWaitFor([&] { return program.canReadLine() || program.state() == QProcess::NotRunning; },
                             10'000)) {
            return false;
        }
        return program.readLine().trimmed() == line;
    }

    QTemporaryDir dir;
    std::optional<DragSourceThread> source;
};

}  // namespace

TEST_F(IslandOnX11Drag, AFileDragOpensTheDropCardBeforeItReachesTheIslandAndDropsOnAZone)
{
    const QUrl report = file("report.pdf");
    beginDrag({"text/uri-list"}, report.toEncoded() + "\r\n");

    // Into the area at the top centre, still well below the island: the card opens.
    const QRectF resting = island();
    hand->moveTo({720, 200});
    ASSERT_TRUE(
        arrives([&] { return h.model.presentation() == IslandPresentation::expanded(IslandActivity::fileDrop); }));
    EXPECT_GT(200, resting.bottom() + 100);
    pass(1);

    // Over the card's Tray zone, the drop goes to that zone.
    ASSERT_EQ(h.model.drops().zoneFrames().count(Zone::tray), 1u);
    const QPoint overTray = (island().topLeft() + h.model.drops().zoneFrames().at(Zone::tray).center()).toPoint();
    hand->moveTo(overTray);
    const xcb_window_t panel = panelWindow();
    source->perform([&](XdndTestSource& s) {
        s.enter(panel);
        s.position(panel, overTray);
    });
    ASSERT_TRUE(arrives([&] { return h.model.drops().activeZone() == Zone::tray; }));
    EXPECT_TRUE(arrives([&] { return source->ask([](XdndTestSource& s) { return s.accepted(); }); }));

    hand->release(1);
    source->perform([&](XdndTestSource& s) { s.drop(panel); });
    ASSERT_TRUE(arrives([&] { return h.model.drops().absorbingZone() == Zone::tray; }));
    EXPECT_EQ(h.model.drops().pendingURLs(), QList<QUrl>{report});
    h.advance(0.21);
    EXPECT_TRUE(h.model.services().shelf().items().isEmpty());
    h.advance(0.02);
    EXPECT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::shelf));
    EXPECT_EQ(h.model.services().shelf().items().size(), 1);
    EXPECT_TRUE(arrives([&] { return source->ask([](XdndTestSource& s) { return s.finished(); }); }));
}

TEST_F(IslandOnX11Drag, AFileDragThatLeavesTheAreaLetsTheCardGo)
{
    beginDrag({"text/uri-list"}, file("notes.txt").toEncoded() + "\r\n");
    hand->moveTo({720, 200});
    ASSERT_TRUE(arrives([&] { return h.model.presentation().isExpanded(); }));

    int moves = 0;
    QObject::connect(pointer.get(), &PointerMonitor::fileDragMoved, [&] { ++moves; });
    hand->moveTo({720, 500});
    ASSERT_TRUE(arrives([&] { return moves > 0; }));
    h.advance(0.5);
    EXPECT_TRUE(h.model.presentation().isCompact());
    hand->release(1);
}

TEST_F(IslandOnX11Drag, ATextDragOpensNothing)
{
    beginDrag({"text/plain"}, "hello");
    hand->moveTo({720, 200});
    hand->moveTo({720, 20});
    hand->release(1);
    ASSERT_TRUE(clickAt({200, 700}));  // every event before it has been handled
    EXPECT_TRUE(h.model.presentation().isCompact());
    EXPECT_EQ(source->ask([](XdndTestSource& s) { return s.answered("text/uri-list") > 0; }), false);
}

// A drag from another Qt program, as a file manager starts one: the toolkit takes the drag
// selection before it lists anything, offers a list of files in three types (so it lists none
// on its window), refuses TARGETS, and answers only the drop target it is over. It starts over
// its own window, which takes drops; where that window spans the screen below the island the
// drag is over it all the way up.
TEST_F(IslandOnX11Drag, AFileDraggedFromAQtProgramOpensTheCardOnItsWayAndDropsOnTheTray)
{
    const struct {
        const char* name;
        QRect frame;
    } sources[] = {
        {"a window below the island's area", QRect(560, 560, 320, 240)},
        {"a window under the island's area", QRect(0, 0, 1440, 900)},
    };
    for (const auto& from : sources) {
        SCOPED_TRACE(from.name);
        const QUrl report = file(QStringLiteral("report %1.pdf").arg(from.frame.width()));
        const qsizetype trayBefore = h.model.services().shelf().items().size();
        QProcess program;
        startQtSource(program, from.frame, {report});
        // The panel stays above the other program's window, as a window manager keeps it.
        controller->show();
        const QPoint start(720, 700);
        hand->moveTo(start);
        hand->press(1);
        QPoint at = start + QPoint(0, -20);
        hand->moveTo(at);
        ASSERT_TRUE(saysNext(program, "dragging"));

        // The hand carries the drag up as a user's does, a few pixels at a time, until the
        // island's monitor follows it.
        const QRectF resting = island();
        int moves = 0;
        const auto moved = QObject::connect(pointer.get(), &PointerMonitor::fileDragMoved, [&] { ++moves; });
        const quint64 motionBefore = pointer->rawMotionEventCount();
        ASSERT_TRUE(arrives([&] {
            if (at.y() > resting.bottom() + 320) hand->moveTo(at -= QPoint(0, 4));
            return pointer->rawMotionEventCount() > motionBefore;
        }));

        // 300 px below the island the card stays shut; 120 px below it opens.
        hand->moveTo({720, int(resting.bottom()) + 300});
        ASSERT_TRUE(arrives([&] { return moves > 0; })) << "the drag was not found to carry files";
        EXPECT_TRUE(h.model.presentation().isCompact());
        hand->moveTo({720, int(resting.bottom()) + 120});
        ASSERT_TRUE(
            arrives([&] { return h.model.presentation() == IslandPresentation::expanded(IslandActivity::fileDrop); }));
        QObject::disconnect(moved);
        pass(1);

        // Over the Tray zone, and let go there: the file goes to the tray.
        ASSERT_EQ(h.model.drops().zoneFrames().count(Zone::tray), 1u);
        const QPoint overTray = (island().topLeft() + h.model.drops().zoneFrames().at(Zone::tray).center()).toPoint();
        hand->moveTo(overTray - QPoint(0, 20));
        hand->moveTo(overTray);
        ASSERT_TRUE(arrives([&] { return h.model.drops().activeZone() == Zone::tray; }));
        hand->release(1);
        ASSERT_TRUE(arrives([&] { return h.model.drops().absorbingZone() == Zone::tray; }));
        EXPECT_EQ(h.model.drops().pendingURLs(), QList<QUrl>{report});
        h.advance(0.22);
        EXPECT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::shelf));
        EXPECT_EQ(h.model.services().shelf().items().size(), trayBefore + 1);
        EXPECT_TRUE(saysNext(program, "done copy"));
        program.waitForFinished();

        h.model.closeExpanded();
        pass(1);
    }
}

// A drag of names not to be taken at face value, from a file manager: a folder, a file whose
// name a right-to-left override turns round ("invoice" U+202E "fdp.exe" reads "invoiceexe.pdf"),
// and one whose name is no UTF-8, which nothing of the app can name. The card says, before the
// drop, which one it leaves out and why; dropped on the Tray zone, the folder's card says it is
// a folder, not a file of 4 KB, and the turned name shows its override.
TEST_F(IslandOnX11Drag, WhatADropLeavesOutIsSaidAndTheTrayShowsFoldersAndNamesAsTheyAre)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("Invoices"));
    const QUrl folder = QUrl::fromLocalFile(dir.filePath("Invoices"));
    const QUrl turned = file(QStringLiteral("invoice\u202Efdp.exe"));
    const QByteArray unnamed = QFile::encodeName(dir.path()) + "/caf\xE9.txt";
    const int made = ::open(unnamed.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(made, 0);
    ::close(made);
    const QByteArray list = folder.toEncoded() + "\r\n" + turned.toEncoded() + "\r\n" +
                            QUrl::fromLocalFile(dir.path()).toEncoded() + "/caf%E9.txt\r\n";
    beginDrag({"text/uri-list"}, list);
    hand->moveTo({720, 200});
    ASSERT_TRUE(
        arrives([&] { return h.model.presentation() == IslandPresentation::expanded(IslandActivity::fileDrop); }));
    pass(1);

    // Over the Tray zone, the card names what it takes and says what it leaves out, and why.
    const QPoint overTray = (island().topLeft() + h.model.drops().zoneFrames().at(Zone::tray).center()).toPoint();
    hand->moveTo(overTray);
    const xcb_window_t panel = panelWindow();
    source->perform([&](XdndTestSource& s) {
        s.enter(panel);
        s.position(panel, overTray);
    });
    ASSERT_TRUE(arrives([&] { return h.model.drops().activeZone() == Zone::tray; }));
    const auto* card = controller->panel().findChild<FileDropActivityView*>();
    ASSERT_TRUE(card);
    EXPECT_TRUE(arrives([&] { return card->summary() == QStringLiteral("2 files · 0 bytes"); }))
        << card->summary().toStdString();
    EXPECT_EQ(card->note(), QStringLiteral("caf\\xE9.txt can't be taken: its name is not valid UTF-8"));
    hand->release(1);
    source->perform([&](XdndTestSource& s) { s.drop(panel); });
    ASSERT_TRUE(arrives([&] { return h.model.drops().absorbingZone() == Zone::tray; }));
    h.advance(0.23);
    ASSERT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::shelf));
    pass(1);

    const auto* tray = controller->panel().findChild<TrayActivityView*>();
    ASSERT_TRUE(tray);
    QStringList shown;
    const TrayCard* folderCard = nullptr;
    for (const TrayCard* c : tray->carousel()->cards()) {
        shown << c->accessibleName();
        if (c->item().filePath == folder.toLocalFile()) folderCard = c;
    }
    ASSERT_EQ(shown.size(), 2) << shown.join(u'|').toStdString();
    ASSERT_TRUE(folderCard);
    EXPECT_EQ(folderCard->sizeText(), QStringLiteral("Folder"));
    EXPECT_TRUE(folderCard->accessibleName().startsWith(QStringLiteral("Folder: Invoices")))
        << folderCard->accessibleName().toStdString();
    EXPECT_TRUE(shown.join(u'|').contains(QStringLiteral("invoice\\u{202E}fdp.exe"))) << shown.join(u'|').toStdString();
}
