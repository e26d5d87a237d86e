#include "platform/UriList.h"
#include "platform/x11/X11PointerMonitor.h"

#include "support/PrivateXServer.h"
#include "support/XTestPointer.h"
#include "support/XdndTestSource.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// Runs the event loop until the display's events make `condition` true; false when they do not
// come.
template <typename Condition>
[[nodiscard]] bool arrives(Condition condition)
{
    return QTest::qWaitFor(condition, 5000);
}

// Stands in for any press the checks need as a marker: the side button presses without
// starting or ending a drag, so once it is reported every earlier event has been handled.
constexpr int kMarkerButton = 8;

// Where drags of files are watched: a zone at the top centre, less the island's window.
constexpr QRect kZone(420, 0, 600, 260);
constexpr QRect kIsland(600, 0, 240, 50);
// The island opened to a card.
constexpr QRect kCard(480, 0, 480, 212);

class X11PointerMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.isRunning()) GTEST_SKIP() << "no private X server: " << server.error().toStdString();
        pointer.emplace(server.displayName());
        source.emplace(server.displayName());
        ASSERT_TRUE(pointer->isOpen() && source->isOpen());
        moveTo({700, 450});
        monitor.emplace(server.displayName());
        monitor->start();
        ASSERT_TRUE(monitor->seesPresses());
        ASSERT_TRUE(monitor->seesFileDrags());
        monitor->setFileDragArea(kZone, kIsland);
        QObject::connect(&*monitor, &PointerMonitor::pressed, [this](QPointF position, quint32 time) {
            presses.append(position);
            pressTimes.append(time);
        });
        QObject::connect(&*monitor, &PointerMonitor::fileDragMoved,
                         [this](QPointF position) { moves.append(position); });
        QObject::connect(&*monitor, &PointerMonitor::fileDragReleased, [this] { ++releases; });
    }

    // The test's hand, counting the presses it makes (the wheel makes none).
    void press(int button)
    {
        pointer->press(button);
        if (button < 4 || button > 7) ++pressesMade;
    }
    void release(int button) { pointer->release(button); }
    void click(int button)
    {
        press(button);
        release(button);
    }
    void moveTo(QPoint position) { pointer->moveTo(position); }
    // The top-level window under the pointer, which a drag's source finds there.
    xcb_window_t windowUnderPointer()
    {
        X11Connection& c = source->connection();
        xcb_query_pointer_reply_t* reply =
            xcb_query_pointer_reply(c.get(), xcb_query_pointer(c.get(), c.root()), nullptr);
        const xcb_window_t child = reply ? reply->child : xcb_window_t{XCB_WINDOW_NONE};
        std::free(reply);
        return child;
    }

    // Waits until the monitor has handled everything the display did so far: the marker press,
    // made last, has been reported after all the others.
    void settle()
    {
        click(kMarkerButton);
        ASSERT_TRUE(arrives([&] { return presses.size() == pressesMade; })) << presses.size() << " of " << pressesMade;
        presses.removeLast();
        pressTimes.removeLast();
        --pressesMade;
    }

    QString file(const QString& name)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }

    QByteArray uriList(const QStringList& paths)
    {
        QByteArray list = "# dragged\r\n";
        for (const QString& path : paths) list += QUrl::fromLocalFile(path).toEncoded() + "\r\n";
        return list;
    }

    PrivateXServer server;
    QTemporaryDir dir;
    std::optional<XTestPointer> pointer;
    std::optional<XdndTestSource> source;
    std::optional<X11PointerMonitor> monitor;
    QList<QPointF> presses;
    QList<quint32> pressTimes;
    QList<QPointF> moves;
    int releases = 0;
    qsizetype pressesMade = 0;
};

TEST_F(X11PointerMonitorTest, EachPressIsReportedOnceWhereThePointerIs)
{
    // The position is the pointer's when the press is handled, so each is awaited before the
    // pointer moves on.
    moveTo({300, 200});
    click(1);
    ASSERT_TRUE(arrives([&] { return presses.size() == 1; }));
    moveTo({1439, 899});
    press(3);
    ASSERT_TRUE(arrives([&] { return presses.size() == 2; }));
    EXPECT_EQ(presses, (QList<QPointF>{{300, 200}, {1439, 899}}));
    EXPECT_GT(pressTimes[0], 0u);
    EXPECT_GE(pressTimes[1], pressTimes[0]);

    release(3);
    settle();
    EXPECT_EQ(presses.size(), 2) << "releases are no presses";
}

TEST_F(X11PointerMonitorTest, TheWheelIsNoPress)
{
    for (int button : {4, 5, 6, 7}) click(button);
    settle();
    EXPECT_TRUE(presses.isEmpty());
}

TEST_F(X11PointerMonitorTest, AtRestNothingFollowsThePointer)
{
    for (int x = 0; x < 1400; x += 100) moveTo({x, x / 2});
    press(1);
    for (int x = 0; x < 1400; x += 100) moveTo({x, 100});
    release(1);
    settle();
    EXPECT_TRUE(moves.isEmpty());
    EXPECT_EQ(monitor->dropTarget(), xcb_window_t{XCB_WINDOW_NONE}) << "nothing lies over the zone";
}

// As Qt and GTK drag: neither lists up to three types on its window, Qt lists more only after
// taking the selection and GTK only at the drag's first enter, and Qt turns TARGETS away. The
// files are asked for as such, as the drag starts. From then on the monitor's drop target over
// the zone hears where the drag goes from its source, whatever moves the pointer: here only the
// source's messages move, until it leaves, when the pointer tells where it went.
TEST_F(X11PointerMonitorTest, AFileDragIsFollowedByItsSourcesMessagesUntilItsButtonGoesUp)
{
    using Toolkit = XdndTestSource::Toolkit;
    const QByteArray files = uriList({file("report.pdf"), file("photo.jpg")});
    const QList<QByteArray> fewTypes{"text/uri-list", "text/x-moz-url"};
    const QList<QByteArray> manyTypes{"text/uri-list", "text/x-moz-url", "text/plain", "UTF8_STRING", "STRING"};
    const struct {
        const char* name;
        Toolkit toolkit;
        QList<QByteArray> types;
    } sources[] = {
        {"Qt, a few types", Toolkit::qt, fewTypes},
        {"Qt, its types listed", Toolkit::qt, manyTypes},
        {"GTK, a few types", Toolkit::gtk, fewTypes},
        {"GTK, its types not listed yet", Toolkit::gtk, manyTypes},
    };
    for (const auto& from : sources) {
        SCOPED_TRACE(from.name);
        moves.clear();
        releases = 0;
        moveTo({200, 600});
        press(1);
        moveTo({210, 590});
        source->beginDrag(from.types, files, {.toolkit = from.toolkit});
        ASSERT_TRUE(arrives([&] { return moves.size() == 1; })) << "moves.size()";
        EXPECT_EQ(moves.back(), QPointF(210, 590)) << "reported where the drag was found to carry files";
        EXPECT_EQ(source->answered("text/uri-list"), 1);
        EXPECT_EQ(source->answered("TARGETS") + source->refused("TARGETS"), 0);

        const xcb_window_t target = monitor->dropTarget();
        ASSERT_NE(target, xcb_window_t{XCB_WINDOW_NONE});
        source->enter(target);
        source->position(target, {700, 200});
        ASSERT_TRUE(arrives([&] { return moves.back() == QPointF(700, 200); })) << "moves.back()";
        source->position(target, {430, 250});
        ASSERT_TRUE(arrives([&] { return moves.back() == QPointF(430, 250); })) << "moves.back()";
        EXPECT_FALSE(source->accepted()) << "no drop is taken there";
        moveTo({720, 30});
        source->leave(target);
        ASSERT_TRUE(arrives([&] { return moves.back() == QPointF(720, 30); })) << "moves.back()";
        EXPECT_EQ(releases, 0);

        release(1);
        ASSERT_TRUE(arrives([&] { return releases == 1; })) << "releases";
        settle();  // the monitor's own requests up to the release have been handled
        EXPECT_EQ(monitor->dropTarget(), xcb_window_t{XCB_WINDOW_NONE}) << "gone with the drag";
        const qsizetype movesAtRelease = moves.size();

        // The next press drags nothing new: the drag selection kept its owner.
        press(1);
        moveTo({500, 300});
        release(1);
        settle();
        EXPECT_EQ(moves.size(), movesAtRelease);
        EXPECT_EQ(releases, 1);
        EXPECT_EQ(monitor->dropTarget(), xcb_window_t{XCB_WINDOW_NONE});
    }
}

// While a drag runs, the target lies above the other windows over the zone, and the island's
// window, cut out of it, gets the drag itself; it follows the area as the island grows, and is
// gone while nothing is watched.
TEST_F(X11PointerMonitorTest, TheDropTargetLiesOverTheAreaAsItIsWhileADragRuns)
{
    press(1);
    source->beginDrag({"text/uri-list"}, uriList({file("a.txt")}), {.toolkit = XdndTestSource::Toolkit::gtk});
    ASSERT_TRUE(arrives([&] { return moves.size() == 1; })) << "moves.size()";
    const xcb_window_t target = monitor->dropTarget();
    ASSERT_NE(target, xcb_window_t{XCB_WINDOW_NONE});
    const auto underPointerAt = [&](QPoint position) {
        moveTo(position);
        return windowUnderPointer();
    };
    EXPECT_EQ(underPointerAt({430, 10}), target);
    EXPECT_EQ(underPointerAt({720, 200}), target);
    EXPECT_EQ(underPointerAt({1010, 255}), target);
    EXPECT_NE(underPointerAt({720, 30}), target) << "over the island";
    EXPECT_NE(underPointerAt({720, 270}), target) << "below the zone";
    EXPECT_NE(underPointerAt({300, 30}), target) << "beside the zone";

    // The island opens to a card.
    monitor->setFileDragArea(kZone, kCard);
    EXPECT_NE(underPointerAt({720, 200}), target);
    EXPECT_EQ(underPointerAt({720, 230}), target);
    EXPECT_EQ(underPointerAt({430, 10}), target);

    monitor->setFileDragArea({}, {});
    EXPECT_EQ(monitor->dropTarget(), xcb_window_t{XCB_WINDOW_NONE});
    EXPECT_NE(underPointerAt({720, 230}), target);
    monitor->setFileDragArea(kZone, {});
    EXPECT_EQ(underPointerAt({720, 30}), target);

    release(1);
    ASSERT_TRUE(arrives([&] { return releases == 1; })) << "releases";
    ASSERT_TRUE(arrives([&] { return monitor->dropTarget() == XCB_WINDOW_NONE; }));
    EXPECT_NE(underPointerAt({720, 200}), target);
}

// A Qt drag starts over its own window, which takes drops as a file manager's does: until the
// drag has left it, Qt answers only that window. It is asked again as drop targets ask, at the
// time of its position over the monitor's target, which takes no drop and stays while the drag
// of files runs.
TEST_F(X11PointerMonitorTest, AQtDragOverItsOwnWindowIsAskedAtItsPositionOverTheTarget)
{
    const xcb_window_t ownWindow = source->window();
    press(1);
    source->beginDrag({"text/uri-list"}, uriList({file("plan.odt")}));
    source->enter(ownWindow);
    source->position(ownWindow, {200, 600});
    ASSERT_TRUE(arrives([&] { return source->refused("text/uri-list") == 1; }));
    ASSERT_TRUE(arrives([&] { return monitor->dropTarget() != XCB_WINDOW_NONE; }));
    const xcb_window_t target = monitor->dropTarget();
    settle();
    EXPECT_TRUE(moves.isEmpty());

    moveTo({600, 160});
    source->leave(ownWindow);
    source->enter(target);
    source->position(target, {600, 160});
    ASSERT_TRUE(arrives([&] { return moves.size() == 1; })) << "moves.size()";
    EXPECT_EQ(moves.back(), QPointF(600, 160));
    EXPECT_EQ(source->answered("text/uri-list"), 1);
    EXPECT_FALSE(source->accepted()) << "the target takes no drop";
    EXPECT_EQ(monitor->dropTarget(), target);

    release(1);
    ASSERT_TRUE(arrives([&] { return releases == 1; })) << "releases";
}

// A source looks for another target only as the pointer moves. A drag held still over the
// target where the island then grows (the card opening under it) is told its drop is taken there;
// let go, its files go to the island, as read when the drag was found to carry them (a source may
// be gone once it has dropped). Should the island shrink away first, the drop is refused again.
TEST_F(X11PointerMonitorTest, ADragHeldStillWhereTheIslandGrowsIsDroppedOnTheIsland)
{
    QList<std::pair<QPointF, QList<QUrl>>> drops;
    QObject::connect(&*monitor, &PointerMonitor::filesDropped, [&](QPointF position, const QList<QUrl>& files) {
        drops.append({position, files});
    });
    const QString plan = file("plan.odt");
    press(1);
    source->beginDrag({"text/uri-list"}, uriList({plan}));
    ASSERT_TRUE(arrives([&] { return moves.size() == 1; })) << "moves.size()";
    const xcb_window_t target = monitor->dropTarget();
    source->enter(target);
    source->position(target, {720, 150});
    ASSERT_TRUE(arrives([&] { return moves.back() == QPointF(720, 150); })) << "moves.back()";
    EXPECT_FALSE(source->accepted());

    monitor->setFileDragArea(kZone, kCard);
    ASSERT_TRUE(arrives([&] { return source->accepted(); }));
    monitor->setFileDragArea(kZone, kIsland);
    ASSERT_TRUE(arrives([&] { return !source->accepted(); }));
    monitor->setFileDragArea(kZone, kCard);
    ASSERT_TRUE(arrives([&] { return source->accepted(); }));

    // The island may change as the button goes up: the answer given stands for the drop.
    release(1);
    ASSERT_TRUE(arrives([&] { return releases == 1; })) << "releases";
    monitor->setFileDragArea(kZone, kIsland);
    source->drop(target);
    ASSERT_TRUE(arrives([&] { return drops.size() == 1; })) << "drops.size()";
    EXPECT_EQ(drops[0].first, QPointF(720, 150));
    EXPECT_EQ(drops[0].second, QList<QUrl>{QUrl::fromLocalFile(plan)});
    EXPECT_EQ(source->answered("text/uri-list"), 1);
    ASSERT_TRUE(arrives([&] { return source->finished(); }));
    EXPECT_EQ(releases, 1);
}

// Let go over the target, whether the drag was found to carry files or not yet: the target goes
// with the release, which comes first, and the drop is refused.
TEST_F(X11PointerMonitorTest, ADropOnTheTargetIsRefused)
{
    using Toolkit = XdndTestSource::Toolkit;
    const struct {
        const char* name;
        Toolkit toolkit;
        bool filesKnown;
    } cases[] = {
        {"files not known yet (Qt, over its own window)", Toolkit::qt, false},
        {"files known (GTK)", Toolkit::gtk, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        releases = 0;
        moves.clear();
        press(1);
        source->beginDrag({"text/uri-list"}, uriList({file("plan.odt")}), {.toolkit = c.toolkit});
        source->enter(source->window());
        source->position(source->window(), {200, 600});
        ASSERT_TRUE(arrives([&] { return monitor->dropTarget() != XCB_WINDOW_NONE; }));
        if (c.filesKnown) {
            ASSERT_TRUE(arrives([&] { return moves.size() == 1; })) << "moves.size()";
        }
        const xcb_window_t target = monitor->dropTarget();
        source->leave(source->window());
        source->enter(target);
        release(1);
        source->drop(target);
        ASSERT_TRUE(arrives([&] { return source->finished(); }));
        EXPECT_FALSE(source->accepted());
        ASSERT_TRUE(arrives([&] { return monitor->dropTarget() == XCB_WINDOW_NONE; }));
        settle();
        EXPECT_EQ(releases, c.filesKnown ? 1 : 0);
        EXPECT_EQ(moves.size(), c.filesKnown ? 1 : 0);
    }
}

TEST_F(X11PointerMonitorTest, DragsWithoutFilesAreNotReported)
{
    using Toolkit = XdndTestSource::Toolkit;
    const QByteArray files = uriList({file("notes.txt")});
    const QList<QByteArray> textTypes{"text/plain", "UTF8_STRING", "TEXT", "STRING"};
    const struct {
        const char* name;
        QList<QByteArray> types;
        QByteArray data;
        XdndTestSource::Answers answers;
        // Whether the monitor asks for the files before it can tell: the types are not listed.
        bool asked;
        // Whether the source turns it away, and tells its types to the target the drag meets.
        bool refused;
    } cases[] = {
        {"text, its types listed by Qt", textTypes, "hello", {}, false, false},
        {"text, its types not listed by GTK yet", textTypes, "hello", {.toolkit = Toolkit::gtk}, true, true},
        {"web links only", {"text/uri-list"}, "https://example.org/a.pdf\r\nhttp://example.org/\r\n", {}, true, false},
        {"a list of files in another type", {"text/uri-list"}, files, {.dataType = "STRING"}, true, false},
        {"a list of files in 16-bit units", {"text/uri-list"}, files, {.dataFormat = 16}, true, false},
        {"a list of files sent incrementally",
         {"text/uri-list"},
         files,
         {.dataType = "INCR", .dataFormat = 32},
         true,
         false},
        {"a list of files cut off at the limit",
         {"text/uri-list"},
         QByteArray(UriList::kMaxBytes, '#') + "\n" + files,
         {},
         true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        press(1);
        moveTo({400, 400});
        source->beginDrag(c.types, c.data, c.answers);
        if (c.asked) {
            ASSERT_TRUE(
                arrives([&] { return source->answered("text/uri-list") + source->refused("text/uri-list") == 1; }));
        }
        settle();  // the monitor has heard the answer
        if (c.refused) {
            ASSERT_NE(monitor->dropTarget(), xcb_window_t{XCB_WINDOW_NONE});
            source->enter(monitor->dropTarget());
            ASSERT_TRUE(arrives([&] { return monitor->dropTarget() == XCB_WINDOW_NONE; }));
        }
        EXPECT_EQ(monitor->dropTarget(), xcb_window_t{XCB_WINDOW_NONE}) << "the windows beneath get the drag";
        moveTo({700, 50});
        release(1);
        settle();
        EXPECT_TRUE(moves.isEmpty());
        EXPECT_EQ(releases, 0);
        if (!c.asked) {
            EXPECT_EQ(source->answered("text/uri-list") + source->refused("text/uri-list"), 0);
        }
    }
}

TEST_F(X11PointerMonitorTest, OnlyADragStartedSinceThePressCounts)
{
    // A drag of files that began before this press (its source still owns the selection), then
    // a press and a move as when a window is dragged: no new owner, no drag.
    press(1);
    source->beginDrag({"text/uri-list"}, uriList({file("old.txt")}));
    ASSERT_TRUE(arrives([&] { return moves.size() == 1; })) << "moves.size()";
    release(1);
    ASSERT_TRUE(arrives([&] { return releases == 1; })) << "releases";
    moves.clear();

    press(1);
    for (int x = 100; x < 800; x += 100) moveTo({x, 60});
    release(1);
    settle();
    EXPECT_TRUE(moves.isEmpty());
    EXPECT_EQ(releases, 1);
}

TEST_F(X11PointerMonitorTest, ALostDisplayEndsTheDragWithoutHarm)
{
    press(1);
    source->beginDrag({"text/uri-list"}, uriList({file("a.txt")}));
    ASSERT_TRUE(arrives([&] { return moves.size() == 1; })) << "moves.size()";

    server.stop();
    ASSERT_TRUE(arrives([&] { return !monitor->isConnected(); }));
    EXPECT_EQ(releases, 1) << "whoever follows the drag hears that it ended";
}

}  // namespace

namespace {

// Sets an environment variable for the scope, restoring what it was.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QByteArray& value)
        : name_(name)
        , previous_(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
    {
        if (value.isNull()) {
            qunsetenv(name);
        } else {
            qputenv(name, value);
        }
    }
    ~ScopedVariable()
    {
        if (previous_) {
            qputenv(name_, *previous_);
        } else {
            qunsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<QByteArray> previous_;
};

TEST(PointerMonitorCreateTest, WatchesOnlyAReachableX11Session)
{
    PrivateXServer server;
    if (!server.isRunning()) GTEST_SKIP() << "no private X server: " << server.error().toStdString();
    const struct {
        const char* name;
        QByteArray display;
        QByteArray session;
        bool onX11;  // an X11 monitor, which learns whether the display answers when it starts
        bool watches;
    } cases[] = {
        {"an X11 session", server.displayName(), "x11", true, true},
        {"no session type", server.displayName(), QByteArray(), true, true},
        {"a Wayland session, with XWayland", server.displayName(), "wayland", false, false},
        {"no display", QByteArray(), "x11", false, false},
        {"a display nobody serves", ":4093", "x11", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedVariable display("DISPLAY", c.display);
        const ScopedVariable session("XDG_SESSION_TYPE", c.session);
        const std::unique_ptr<PointerMonitor> monitor = PointerMonitor::create();
        EXPECT_EQ(dynamic_cast<X11PointerMonitor*>(monitor.get()) != nullptr, c.onX11);
        EXPECT_FALSE(monitor->seesPresses() || monitor->seesFileDrags()) << "nothing is watched before the start";
        monitor->start();
        EXPECT_EQ(monitor->seesPresses(), c.watches);
        EXPECT_EQ(monitor->seesFileDrags(), c.watches);
    }
}

}  // namespace
