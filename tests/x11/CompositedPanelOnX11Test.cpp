#include "x11/IslandOnX11.h"

#include "platform/fakes/FakePointerMonitor.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>

namespace {

// The points of `around` at least `gap` px outside `island`: the band beside the island's edge.
QList<QPoint> besideTheEdge(const QRect& around, const QRect& island, int gap)
{
    const QRect kept = island.adjusted(-gap, -gap, gap, gap);
    QList<QPoint> points;
    for (int y = around.top(); y <= around.bottom(); ++y) {
        for (int x = around.left(); x <= around.right(); ++x) {
            if (!kept.contains(x, y)) points.append({x, y});
        }
    }
    return points;
}

// Under xcompmgr drawing its shadows (-c), the resting island shows the desk right up to its
// edge. xcompmgr shadows the whole rectangle of a window restacked between its making and its
// first showing (Qt raises the panel as it shows it), and keeps that shadow behind the
// translucent window once shown: a grey box round the island, through the panel's
// transparent surroundings.
TEST(CompositedPanelOnX11, TheRestingIslandCastsNoBoxUnderXcompmgr)
{
    if (!IslandOnX11::xServer()) GTEST_SKIP() << "no private X server: " << IslandOnX11::xServerError().toStdString();
    const QString xcompmgr = QStandardPaths::findExecutable(QStringLiteral("xcompmgr"));
    if (xcompmgr.isEmpty()) GTEST_SKIP() << "xcompmgr is not installed";
    const QByteArray display = IslandOnX11::xServer()->displayName();
    X11Connection probe(display);
    ASSERT_TRUE(probe.isOpen());

    QProcess compositor;
    compositor.start(xcompmgr, {QStringLiteral("-d"), QString::fromLatin1(display), QStringLiteral("-c")});
    ASSERT_TRUE(compositor.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return IslandOnX11::compositorRuns(probe); }, 5000));

    AppModelHarness h;
    const std::unique_ptr<PanelWindowSystem> windowSystem = PanelWindowSystem::create();
    FakePointerMonitor pointer;
    IslandPanelController controller(h.model, h.scheduler, *windowSystem, pointer, std::nullopt);
    controller.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&controller.panel()));
    passFrames(h, 1);

    // The compositor's picture once it shows the island: its middle black, and the desk (the
    // compositor's own backdrop) far from it.
    const QRect island = controller.currentIslandFrame().toAlignedRect();
    const QRect panel = controller.panel().geometry();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QImage middle = IslandOnX11::screenPixels(probe, QRect(island.center(), QSize(1, 1)));
            return !middle.isNull() && qGray(middle.pixel(0, 0)) < 20;
        },
        5000));
    const QImage desk = IslandOnX11::screenPixels(probe, QRect(0, panel.bottom() + 100, 1, 1));
    ASSERT_FALSE(desk.isNull());

    const QRect around = island.adjusted(-8, -8, 8, 8).intersected(QGuiApplication::primaryScreen()->geometry());
    const QImage seen = IslandOnX11::screenPixels(probe, around);
    ASSERT_FALSE(seen.isNull());
    int grey = 0;
    const QList<QPoint> band = besideTheEdge(around, island, 2);
    for (const QPoint& point : band) grey += seen.pixel(point - around.topLeft()) != desk.pixel(0, 0);
    EXPECT_EQ(grey, 0) << "of " << band.size() << " pixels beside the island's edge, in the panel " << panel.width()
                       << "x" << panel.height();

    compositor.terminate();
    compositor.waitForFinished();
}

}  // namespace
