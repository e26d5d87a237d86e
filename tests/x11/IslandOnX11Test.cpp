#include "x11/IslandOnX11.h"

#include "shell/IslandRootView.h"

#include <QMenu>
#include <QPointer>

using island::IslandActivity;
using island::IslandPresentation;

namespace {

constexpr int kWheelAway = 4;     // the wheel turned away from the user: a swipe down
constexpr int kWheelTowards = 5;  // towards the user: a swipe up

QPoint centreOf(const QRectF& rect) { return rect.center().toPoint(); }

}  // namespace

TEST_F(IslandOnX11, ThePanelTakesThePointerNineButNotElevenPointsBesideTheIsland)
{
    ASSERT_EQ(island().size(), QSizeF(214, 34));
    const int y = qRound(island().center().y());
    hand->moveTo({qRound(island().left()) - 9, y});
    EXPECT_EQ(windowUnderPointer(), panelWindow());
    hand->moveTo({qRound(island().left()) - 11, y});
    EXPECT_EQ(windowUnderPointer(), XCB_WINDOW_NONE);
}

TEST_F(IslandOnX11, AWheelTurnOpensTheRestingIslandAndAClickOnTheDeskBringsItBack)
{
    hand->moveTo(centreOf(island()));
    hand->click(kWheelAway);
    ASSERT_TRUE(arrives([&] { return h.model.presentation().isExpanded(); }));
    pass(1);
    EXPECT_GT(drawnIslandSize().height(), 100);

    ASSERT_TRUE(clickAt({200, 700}));
    EXPECT_TRUE(h.model.presentation().isCompact());
    pass(1);
    EXPECT_EQ(drawnIslandSize(), QSizeF(214, 34));
}

TEST_F(IslandOnX11, AWheelTurnTowardsTheUserClosesTheIslandAndTheWheelOverTheDeskDoesNothing)
{
    h.model.select(IslandActivity::home);
    pass(1);

    // Over the desk the wheel is no click: the island stays open.
    hand->moveTo({200, 700});
    hand->click(kWheelTowards);
    hand->click(kWheelAway);
    ASSERT_TRUE(clickAt(centreOf(island())));  // a click on the card itself changes nothing either
    EXPECT_EQ(pressesSeen, 1);
    EXPECT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::home));

    hand->click(kWheelTowards);
    ASSERT_TRUE(arrives([&] { return h.model.presentation().isCompact(); }));
}

TEST_F(IslandOnX11, ClicksCloseTheOpenIslandOnlyBesideItAndNotOnItsMenu)
{
    // At rest a click anywhere changes nothing.
    ASSERT_TRUE(clickAt({200, 700}));
    EXPECT_TRUE(h.model.presentation().isCompact());

    h.model.select(IslandActivity::home);
    pass(1);
    const QRectF card = island();
    const int y = qRound(card.center().y());
    ASSERT_TRUE(clickAt({qRound(card.left()) - 3, y}));
    EXPECT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::home));

    // The island's menu keeps the clicks made on it, and the one that closes it.
    auto& root = static_cast<IslandRootView&>(*controller->panel().contentView());
    h.model.setHasPanelMenu(true);  // the short menu, "Settings…" first
    const auto openMenu = [&] {
        QMenu* menu = root.createContextMenu(&root);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(QPoint(qRound(card.left()), qRound(card.bottom()) + 40));
        return QTest::qWaitForWindowExposed(menu) ? menu : nullptr;
    };
    QPointer<QMenu> menu = openMenu();
    ASSERT_TRUE(menu);
    ASSERT_TRUE(clickAt(menu->mapToGlobal(menu->actionGeometry(menu->actions().constFirst()).center())));
    ASSERT_TRUE(arrives([&] { return !menu; }));
    EXPECT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::home));

    menu = openMenu();
    ASSERT_TRUE(menu);
    ASSERT_TRUE(clickAt({200, 700}));
    ASSERT_TRUE(arrives([&] { return !menu; }));
    EXPECT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::home));

    ASSERT_TRUE(clickAt({qRound(card.left()) - 5, y}));
    EXPECT_TRUE(h.model.presentation().isCompact());
}
