#include "x11/IslandOnX11.h"

#include "core/AppServices.h"
#include "shell/tray/FileDropActivityView.h"
#include "shell/tray/TrayActivityView.h"
#include "shell/tray/TrayCard.h"
#include "shell/tray/TrayCarousel.h"
#include "support/PrivateWindowManager.h"
#include "support/XdndTestSource.h"
#include "tray/TrayStore.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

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

    // Presses at the desk and starts dragging what `types` offer; returns once the monitor has
    // put its drop target over the area around the island.
    void beginDrag(const QList<QByteArray>& types, const QByteArray& data)
    {
        hand->moveTo({300, 800});
        hand->press(1);
        source->perform([&](XdndTestSource& s) { s.beginDrag(types, data); });
        hand->moveTo({500, 600});
        ASSERT_TRUE(arrives([&] { return pointer->dropTarget() != XCB_WINDOW_NONE; }));
    }
    // The hand carries the drag to `position` in the area, and the source tells the drop target
    // it finds there, as a source does.
    void dragOverTheArea(QPoint position)
    {
        hand->moveTo(position);
        const xcb_window_t target = pointer->dropTarget();
        ASSERT_EQ(windowUnderPointer(), target);
        source->perform([&](XdndTestSource& s) {
            s.enter(target);
            s.position(target, position);
        });
    }

    // Another program with a window at `frame`, from which the hand drags `files`, as from a
    // file manager: its drag speaks for itself, as its toolkit does. `command` is the program
    // and the arguments before its own.
    void startSource(QProcess& program, const QStringList& command, QRect frame, const QList<QUrl>& files)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", xServer()->displayName());
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.remove("WAYLAND_DISPLAY");
        program.setProcessEnvironment(environment);
        QStringList arguments = command.mid(1);
        arguments << "--frame"
                  << QStringLiteral("%1,%2,%3,%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
        for (const QUrl& url : files) arguments.append(url.toLocalFile());
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(command.constFirst(), arguments);
        ASSERT_TRUE(saysNext(program, "shown"));
    }
    // The drop target of the pointer's watch, as the X server has it: mapped.
    bool targetMapped()
    {
        const xcb_window_t target = pointer->dropTarget();
        if (target == XCB_WINDOW_NONE) return false;
        xcb_connection_t* c = probe->get();
        const auto attributes =
            X11Connection::reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, target), nullptr));
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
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

// The island on a desktop as users have it: a window manager (openbox) places and stacks the
// windows, a compositing manager (xcompmgr) composites them.
class IslandOnX11DesktopDrag : public IslandOnX11Drag {
protected:
    void SetUp() override
    {
        if (!xServer()) GTEST_SKIP() << "no private X server: " << xServerError().toStdString();
        const QByteArray display = xServer()->displayName();
        windowManager.emplace(display);
        if (!windowManager->isRunning()) GTEST_SKIP() << windowManager->error().toStdString();
        const QString xcompmgr = QStandardPaths::findExecutable(QStringLiteral("xcompmgr"));
        if (xcompmgr.isEmpty()) GTEST_SKIP() << "xcompmgr is not installed";
        compositor.start(xcompmgr, {QStringLiteral("-d"), QString::fromLatin1(display)});
        ASSERT_TRUE(compositor.waitForStarted());
        X11Connection x(display);
        ASSERT_TRUE(QTest::qWaitFor([&] { return compositorRuns(x); }, 5000));
        IslandOnX11Drag::SetUp();
    }
    void TearDown() override
    {
        controller.reset();
        compositor.terminate();
        compositor.waitForFinished();
    }

    std::optional<PrivateWindowManager> windowManager;
    QProcess compositor;
};

}  // namespace

TEST_F(IslandOnX11Drag, AFileDragOpensTheDropCardBeforeItReachesTheIslandAndDropsOnAZone)
{
    const QUrl report = file("report.pdf");
    beginDrag({"text/uri-list"}, report.toEncoded() + "\r\n");

    // Into the area at the top centre, still well below the island: the card opens.
    const QRectF resting = island();
    dragOverTheArea({720, 200});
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
        s.leave(pointer->dropTarget());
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
    dragOverTheArea({720, 200});
    ASSERT_TRUE(arrives([&] { return h.model.presentation().isExpanded(); }));

    QPointF movedTo;
    QObject::connect(pointer.get(), &PointerMonitor::fileDragMoved, [&](QPointF position) { movedTo = position; });
    hand->moveTo({720, 500});
    source->perform([&](XdndTestSource& s) { s.leave(pointer->dropTarget()); });
    ASSERT_TRUE(arrives([&] { return movedTo == QPointF(720, 500); }));
    h.advance(0.5);
    EXPECT_TRUE(h.model.presentation().isCompact());
    hand->release(1);
}

TEST_F(IslandOnX11Drag, ATextDragOpensNothing)
{
    beginDrag({"text/plain"}, "hello");
    dragOverTheArea({720, 200});
    ASSERT_TRUE(arrives([&] { return pointer->dropTarget() == XCB_WINDOW_NONE; })) << "it leaves the area's windows be";
    hand->moveTo({720, 20});
    hand->release(1);
    ASSERT_TRUE(clickAt({200, 700}));  // every event before it has been handled
    EXPECT_TRUE(h.model.presentation().isCompact());
    EXPECT_EQ(source->ask([](XdndTestSource& s) { return s.answered("text/uri-list") > 0; }), false);
}

// The app's own drags carry the tray's items out of the island, to the windows beneath: the
// drag selection taken by a window of the app, as Qt takes it for them, puts nothing in their way.
TEST_F(IslandOnX11Drag, TheAppsOwnDragsAreNoneTowardsTheIsland)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_TRUE(x11 && x11->connection());
    xcb_connection_t* c = x11->connection();
    QWidget own;
    const auto ownWindow = static_cast<xcb_window_t>(own.winId());
    const xcb_atom_t selection = probe->atom("XdndSelection");
    int moves = 0;
    QObject::connect(pointer.get(), &PointerMonitor::fileDragMoved, [&] { ++moves; });

    const int pressesBefore = pressesSeen;
    hand->moveTo({720, 150});
    hand->press(1);
    xcb_set_selection_owner(c, ownWindow, selection, XCB_CURRENT_TIME);
    const auto owner =
        X11Connection::reply(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    ASSERT_TRUE(owner && owner->owner == ownWindow);
    // A side button, which drags nothing: once its press is seen, so is the new owner.
    hand->click(8);
    ASSERT_TRUE(arrives([&] { return pressesSeen == pressesBefore + 2; }));
    EXPECT_EQ(pointer->dropTarget(), xcb_window_t{XCB_WINDOW_NONE});
    EXPECT_EQ(moves, 0);
    hand->release(1);
    xcb_set_selection_owner(c, XCB_WINDOW_NONE, selection, XCB_CURRENT_TIME);
    xcb_flush(c);
}

// Files dragged from another program, Qt's or GTK's, the pointer moved by a hand (XTest, as a
// device moves it) or warped by a program (no raw motion at all). Held 120 px below the resting
// island, the drag opens the card; carried onto the card's Tray zone it goes to the tray, and let
// go where it is, under the card now, it lands on the card (a Qt source; GTK's, which finds its
// target by its own snapshot of the windows, does not yet drop there every time).
// Carried straight onto the resting island and let go there without another move, after the
// card opening has moved the island's window under it, it waits on the card for a choice.
TEST_F(IslandOnX11DesktopDrag, AFileDragOpensTheCardNearTheIslandAndDropsOnItHoweverThePointerMoves)
{
    const QStringList qt{LUMEVA_FILE_DRAG_SOURCE};
    const QStringList gtk{QStringLiteral("/usr/bin/python3"), LUMEVA_GTK_FILE_DRAG_SOURCE};
    if (!QFileInfo::exists(QStringLiteral("/usr/lib/python3/dist-packages/gi")))
        GTEST_SKIP() << "python3-gi is not installed";
    const struct {
        const char* name;
        QStringList command;
        QRect frame;
        bool heldDrops;
    } sources[] = {
        {"Qt, a window below the island's area", qt, QRect(560, 560, 320, 240), true},
        // Large, not the screen's size: a window manager raises that above the island, as a full
        // screen window.
        {"Qt, a window under the island's area", qt, QRect(120, 60, 1200, 780), true},
        {"GTK, a window below the island's area", gtk, QRect(560, 560, 320, 240), false},
    };
    enum class Path { approach, held, straight };
    int run = 0;
    for (const auto& from : sources) {
        for (const bool warps : {false, true}) {
            for (const Path path : {Path::approach, Path::held, Path::straight}) {
                if (path == Path::held && !from.heldDrops) continue;
                const char* const paths[] = {", onto the Tray zone", ", let go where the card opened",
                                             ", straight onto the island"};
                SCOPED_TRACE(std::string(from.name) + (warps ? ", warped" : ", by hand") + paths[int(path)]);
                const auto moveTo = [&](QPoint position) { warps ? hand->warpTo(position) : hand->moveTo(position); };
                const QUrl report = file(QStringLiteral("report %1.pdf").arg(++run));
                const qsizetype trayBefore = h.model.services().shelf().items().size();
                QProcess program;
                startSource(program, from.command, from.frame, {report});
                const QPoint start(720, 700);
                moveTo(start);
                hand->press(1);
                moveTo(start + QPoint(0, -20));
                ASSERT_TRUE(saysNext(program, "dragging"));
                // A source looks for the window under the pointer as the pointer moves: the watch's
                // drop target is in place before the pointer jumps towards the island, as it is long
                // before a hand gets there.
                ASSERT_TRUE(arrives([&] { return targetMapped(); }));
                const QRectF resting = island();

                if (path != Path::straight) {
                    moveTo({720, int(resting.bottom()) + 120});
                    ASSERT_TRUE(arrives([&] {
                        return h.model.presentation() == IslandPresentation::expanded(IslandActivity::fileDrop);
                    }));
                    pass(1);
                }
                if (path == Path::held) {
                    // The card opened under the drag, which has not moved since.
                    hand->release(1);
                    ASSERT_TRUE(arrives([&] { return h.model.drops().pendingURLs() == QList<QUrl>{report}; }));
                    h.advance(0.22);
                } else if (path == Path::approach) {
                    ASSERT_EQ(h.model.drops().zoneFrames().count(Zone::tray), 1u);
                    const QPoint overTray =
                        (island().topLeft() + h.model.drops().zoneFrames().at(Zone::tray).center()).toPoint();
                    moveTo(overTray);
                    ASSERT_TRUE(arrives([&] { return h.model.drops().activeZone() == Zone::tray; }));
                    hand->release(1);
                    ASSERT_TRUE(arrives([&] { return h.model.drops().absorbingZone() == Zone::tray; }));
                    EXPECT_EQ(h.model.drops().pendingURLs(), QList<QUrl>{report});
                    h.advance(0.22);
                    EXPECT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::shelf));
                    EXPECT_EQ(h.model.services().shelf().items().size(), trayBefore + 1);
                } else {
                    // Near the island's left end, which the card opening moves furthest within
                    // the island's window. Let go there, with no move since, once the window has
                    // taken the drag and answered its source (which drops only on a target that
                    // took it).
                    moveTo(QPoint(int(resting.left()) + 6, int(resting.center().y())));
                    ASSERT_TRUE(arrives([&] { return h.model.drops().draggingPreviewURLs() == QList<QUrl>{report}; }));
                    QGuiApplication::sync();
                    hand->release(1);
                    ASSERT_TRUE(arrives([&] { return h.model.drops().pendingURLs() == QList<QUrl>{report}; }));
                    EXPECT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::fileDrop));
                }
                EXPECT_TRUE(saysNext(program, "done copy"));
                program.waitForFinished();

                h.model.closeExpanded();
                pass(1);
            }
        }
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
    // Qt's removal of the folder cannot name it: it goes here, whatever the test's end.
    const auto unlinkUnnamed = qScopeGuard([&] { ::unlink(unnamed.constData()); });
    const QByteArray list = folder.toEncoded() + "\r\n" + turned.toEncoded() + "\r\n" +
                            QUrl::fromLocalFile(dir.path()).toEncoded() + "/caf%E9.txt\r\n";
    beginDrag({"text/uri-list"}, list);
    dragOverTheArea({720, 200});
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
