#include "shell/island/ExpandedMoreMenu.h"

#include "calendar/CalendarService.h"
#include "notifications/NotificationInboxService.h"
#include "shell/kit/FrameTicker.h"
#include "shell/island/IslandMotion.h"
#include "shell/stage/IslandRootView.h"
#include "shell/kit/SymbolTable.h"
#include "support/AppModelHarness.h"
#include "support/ShownRoot.h"
#include "support/PassFrames.h"
#include "tray/TrayStore.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QTest>
#include <QWindow>

#include <functional>

using island::IslandActivity;
using island::IslandPresentation;

namespace {

// A menu's rows by title, a divider as "-".
QStringList titles(const std::vector<IslandMenuRow>& rows)
{
    QStringList out;
    for (const IslandMenuRow& row : rows) out << (row.action == IslandMenuRow::Action::divider ? "-" : row.title);
    return out;
}

QStringList titles(const QMenu& menu)
{
    QStringList out;
    for (const QAction* action : menu.actions()) out << (action->isSeparator() ? "-" : action->text());
    return out;
}

TEST(MoreMenuRowsTest, TheMenuOffersWhatThereIsToShowAndOnlyNowPlayingAndCollapseWhileLocked)
{
    struct Case {
        const char* name;
        MoreMenuState state;
        QStringList titles;
    };
    const Case cases[] = {
        {"nothing to show", {}, {"Home", "Focus", "-", "Collapse", "-", "Settings\u2026", "Quit Lumeva"}},
        {"everything",
         {.playing = true, .hasEvents = true, .hasMessages = true, .hasTrayItems = true},
         {"Home", "Now Playing", "Focus", "Calendar", "Messages", "Tray", "-", "Collapse", "-", "Settings\u2026",
          "Quit Lumeva"}},
        {"messages only",
         {.hasMessages = true},
         {"Home", "Focus", "Messages", "-", "Collapse", "-", "Settings\u2026", "Quit Lumeva"}},
        {"tray and calendar",
         {.hasEvents = true, .hasTrayItems = true},
         {"Home", "Focus", "Calendar", "Tray", "-", "Collapse", "-", "Settings\u2026", "Quit Lumeva"}},
        {"locked, playing",
         {.playing = true, .hasEvents = true, .hasMessages = true, .hasTrayItems = true, .locked = true},
         {"Now Playing", "Collapse"}},
        {"locked, silent",
         {.hasEvents = true, .hasMessages = true, .hasTrayItems = true, .locked = true},
         {"Collapse"}},
    };
    for (const Case& c : cases) EXPECT_EQ(titles(moreMenuRows(c.state)), c.titles) << c.name;
}

TEST(MoreMenuRowsTest, EveryItemHasItsSymbolAndAction)
{
    using Action = IslandMenuRow::Action;
    struct Expected {
        QString symbol;
        Action action;
        IslandActivity activity = IslandActivity::home;
    };
    const Expected expected[] = {
        {"house.fill", Action::select, IslandActivity::home},
        {"play.fill", Action::select, IslandActivity::media},
        {"timer", Action::select, IslandActivity::focus},
        {"calendar", Action::select, IslandActivity::calendar},
        {"bubble.left.fill", Action::select, IslandActivity::notification},
        {"tray.full.fill", Action::select, IslandActivity::shelf},
        {"", Action::divider},
        {"chevron.up", Action::collapse},
        {"", Action::divider},
        {"gearshape", Action::openSettings},
        {"power", Action::quit},
    };
    const std::vector<IslandMenuRow> rows =
        moreMenuRows({.playing = true, .hasEvents = true, .hasMessages = true, .hasTrayItems = true});
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string name = rows[i].title.toStdString();
        EXPECT_EQ(rows[i].symbol, expected[i].symbol) << name;
        EXPECT_EQ(rows[i].action, expected[i].action) << name;
        if (rows[i].action == Action::select) {
            EXPECT_EQ(rows[i].activity, expected[i].activity) << name;
        }
        if (!rows[i].symbol.isEmpty()) {
            EXPECT_TRUE(SymbolTable::find(rows[i].symbol)) << name << ": no glyph";
        }
    }
}

class ExpandedMoreMenuTest : public ::testing::Test {
protected:
    void makeRoot(bool attached)
    {
        h.model.setUsesNotchAttachedShape(attached);
        showRoot(h, motion, root);
        settle();
    }

    void pass(double seconds) { passFrames(h, seconds); }
    void settle() { pass(2); }

    // Where a widget inside the root view is, in the root's coordinates.
    QRectF placeOf(const QWidget& widget) const
    {
        return QRectF(widget.mapTo(root.get(), QPoint(0, 0)), widget.size());
    }

    // Something of every kind the menu offers.
    void fillEverything()
    {
        playMusic(h.model);
        CalendarEventItem event;
        event.id = "e1";
        event.title = "Design review";
        event.startDate = QDateTime::currentDateTime().addSecs(3600);
        event.endDate = event.startDate.addSecs(1800);
        h.model.services().calendar().setEvents({event});
        IslandNotification message;
        message.id = QUuid::createUuid();
        message.sender = "Ada";
        message.message = "Lunch?";
        h.model.services().inbox().insert(message);
        TrayItem item;
        item.id = QUuid::createUuid();
        item.text = "a note";
        h.model.services().shelf().setItems({item});
    }

    AppModelHarness h;
    std::unique_ptr<IslandMotion> motion;
    std::unique_ptr<IslandRootView> root;
};

TEST_F(ExpandedMoreMenuTest, TheButtonSitsAtTheTopTrailingCornerOnlyWhileExpanded)
{
    for (const bool attached : {false, true}) {
        const std::string name = attached ? "attached" : "floating";
        makeRoot(attached);
        EXPECT_EQ(root->moreMenu(), nullptr) << name;

        h.model.select(IslandActivity::home);
        ASSERT_NE(root->moreMenu(), nullptr) << name;
        EXPECT_NE(root->moreMenu()->graphicsEffect(), nullptr) << name << ": fading in";
        EXPECT_EQ(root->moreMenu()->accessibleName(), "More activities");
        settle();
        ExpandedMoreMenu* button = root->moreMenu();
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->isVisible()) << name;
        EXPECT_EQ(button->graphicsEffect(), nullptr) << name << ": faded in, it paints directly";
        const QRectF island = root->islandRect();
        const double trailing = attached ? 36 : 20;
        EXPECT_EQ(placeOf(*button), QRectF(island.right() - trailing - 30, island.top() + 9, 30, 20)) << name;

        // It follows the island to another card of another size.
        h.model.select(IslandActivity::upload);
        settle();
        EXPECT_EQ(root->moreMenu(), button) << name;
        EXPECT_EQ(placeOf(*button).topRight(), root->islandRect().topRight() + QPointF(-trailing, 9)) << name;

        const QPointer<ExpandedMoreMenu> leaving = button;
        h.model.closeExpanded();
        EXPECT_EQ(root->moreMenu(), nullptr) << name;
        ASSERT_TRUE(leaving) << name << ": it fades out first";
        EXPECT_NE(leaving->graphicsEffect(), nullptr) << name;
        settle();
        EXPECT_FALSE(leaving) << name;
        EXPECT_TRUE(root->findChildren<ExpandedMoreMenu*>().isEmpty()) << name;
    }
}

TEST_F(ExpandedMoreMenuTest, AClickOnTheButtonOpensTheMenuAndIsNoTapOnTheIsland)
{
    makeRoot(true);
    h.model.select(IslandActivity::home);
    settle();
    ExpandedMoreMenu* button = root->moreMenu();
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(root->windowHandle(), Qt::LeftButton, {}, placeOf(*button).center().toPoint());
    ASSERT_NE(button->openMenu(), nullptr);
    EXPECT_TRUE(button->openMenu()->isVisible());
    EXPECT_EQ(titles(*button->openMenu()).size(), 7);
    EXPECT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::home));
    // A dark sheet of the island's own, opened inside the card under the button.
    EXPECT_NE(qobject_cast<DarkMenu*>(button->openMenu()), nullptr);
    const QRect card(button->parentWidget()->mapToGlobal(QPoint(0, 0)), button->parentWidget()->size());
    const QRect sheet = button->openMenu()->geometry();
    EXPECT_GE(sheet.left(), card.left());
    EXPECT_LE(sheet.right(), card.right());
    EXPECT_GT(sheet.top(), button->mapToGlobal(QPoint(0, button->height())).y() - 1);
    const QPointer<QMenu> menu = button->openMenu();
    menu->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(menu);
}

TEST(DarkMenu, OpensUnderItsAnchorInsideTheCardAndTheScreen)
{
    const QRect screen(0, 0, 1512, 982);
    const QRect card(536, 0, 440, 260);
    const QSize size(180, 200);
    const struct {
        const char* what;
        QRect anchor;
        QRect bounds;
        QPoint expected;
    } cases[] = {
        {"trailing edges aligned", QRect(926, 9, 30, 20), card, QPoint(776, 33)},
        {"moved in from the card's leading edge", QRect(540, 9, 30, 20), card, QPoint(536, 33)},
        {"a card narrower than the menu: the anchor decides", QRect(926, 9, 30, 20), QRect(900, 0, 100, 50),
         QPoint(776, 33)},
        {"kept on the screen", QRect(0, 9, 30, 20), QRect(-100, 0, 50, 50), QPoint(0, 33)},
        {"above when there is no room below", QRect(926, 900, 30, 20), card, QPoint(776, 696)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DarkMenu::placeBelow(c.anchor, size, c.bounds, screen, 4), c.expected) << c.what;
    }
}

TEST_F(ExpandedMoreMenuTest, TheMenuReadsTheModelWhenItOpensAndEachItemActs)
{
    ExpandedMoreMenu button(h.model);
    std::vector<std::optional<QString>> opened;
    h.model.openSettings = [&](std::optional<QString> page) { opened.push_back(page); };
    EXPECT_EQ(titles(*std::unique_ptr<QMenu>(button.createMenu(nullptr))),
              titles(moreMenuRows({})));  // nothing to show yet

    fillEverything();
    const std::unique_ptr<QMenu> menu(button.createMenu(nullptr));
    ASSERT_EQ(titles(*menu), titles(moreMenuRows({true, true, true, true, false})));
    const auto item = [&](const QString& title) {
        for (QAction* action : menu->actions()) {
            if (action->text() == title) return action;
        }
        ADD_FAILURE() << "no item " << title.toStdString();
        return menu->actions().constFirst();
    };
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
        }
    }

    const std::pair<const char*, IslandActivity> selections[] = {
        {"Now Playing", IslandActivity::media}, {"Focus", IslandActivity::focus},
        {"Calendar", IslandActivity::calendar}, {"Messages", IslandActivity::notification},
        {"Tray", IslandActivity::shelf},        {"Home", IslandActivity::home},
    };
    for (const auto& [title, activity] : selections) {
        item(title)->trigger();
        EXPECT_EQ(h.model.presentation(), IslandPresentation::expanded(activity)) << title;
        EXPECT_TRUE(h.model.isPinnedOpen()) << title;
    }
    item("Settings\u2026")->trigger();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], std::nullopt);
    item("Collapse")->trigger();
    EXPECT_FALSE(h.model.presentation().isExpanded());

    h.settings.setLockScreenEnabled(true);
    h.model.setScreenLocked(true);
    ASSERT_TRUE(h.model.isScreenLocked());
    const std::unique_ptr<QMenu> locked(button.createMenu(nullptr));
    EXPECT_EQ(titles(*locked), QStringList({"Now Playing", "Collapse"}));
}

}  // namespace
