#include "core/FlashBoard.h"

#include "support/SettingsFixture.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

class FlashBoardTest : public ::testing::Test, protected SettingsFixture {
protected:
    FlashBoard board{settings, scheduler};

    TrayItem capture()
    {
        TrayItem item;
        item.id = QUuid::createUuid();
        return item;
    }
};

TEST_F(FlashBoardTest, AFlashLivesItsTimeFromWhenTheRestingIslandFirstShowsIt)
{
    QSignalSpy changed(&board, &FlashBoard::changed);
    board.raiseCapsLock(true);
    EXPECT_EQ(board.capsLock(), true);

    // Hidden behind something else for a while: the clock has not started.
    scheduler.advance(5);
    board.noteShown(CompactAccessory::none);
    scheduler.advance(1);
    ASSERT_EQ(board.capsLock(), true);

    board.noteShown(CompactAccessory::capsLock);
    board.noteShown(CompactAccessory::capsLock);  // shown again: the same lifetime
    scheduler.advance(1.5);
    EXPECT_EQ(board.capsLock(), true);
    scheduler.advance(0.2);
    EXPECT_EQ(board.capsLock(), std::nullopt);
    EXPECT_EQ(changed.count(), 2) << "raised, then ended";
}

TEST_F(FlashBoardTest, AFlashThatWaitedTooLongIsDroppedUnseenUnlessRaisedAgain)
{
    board.raiseDND(true);
    scheduler.advance(8.5);
    board.noteShown(CompactAccessory::none);
    scheduler.runPending();
    EXPECT_EQ(board.dnd(), std::nullopt);

    board.raiseDND(true);
    scheduler.advance(8.5);
    board.noteShown(CompactAccessory::none);
    board.raiseDND(false);  // raised again before the drop ran: the new flash stays
    scheduler.runPending();
    EXPECT_EQ(board.dnd(), false);
}

TEST_F(FlashBoardTest, TogglesFlashOnlyWhileTheirSettingIsOn)
{
    settings.setCapsLockEnabled(false);
    settings.setFocusConfirmEnabled(false);
    EXPECT_FALSE(board.raiseCapsLock(true));
    EXPECT_FALSE(board.raiseDND(true));
    EXPECT_EQ(board.accessory(), std::nullopt);
}

TEST_F(FlashBoardTest, TheAccessoryPrefersTrayThenCapsLockThenFocusThenUpdate)
{
    board.raiseUpdate("2.0");
    EXPECT_EQ(board.accessory(), CompactAccessory::updateAvailable);
    board.raiseDND(true);
    EXPECT_EQ(board.accessory(), CompactAccessory::dnd);
    board.raiseCapsLock(true);
    EXPECT_EQ(board.accessory(), CompactAccessory::capsLock);
    board.raiseTrayCapture(capture());
    EXPECT_EQ(board.accessory(), CompactAccessory::tray);
}

TEST_F(FlashBoardTest, ACaptureOpensTheQuickRevealWindowUntilItsItemLeavesTheTray)
{
    settings.setTrayQuickRevealSeconds(10);
    const TrayItem item = capture();
    board.raiseTrayCapture(item);
    EXPECT_TRUE(board.isInCaptureWindow());
    EXPECT_EQ(board.captureWindowItemID(), item.id);

    board.keepOnlyTrayItems({item});
    EXPECT_TRUE(board.isInCaptureWindow());
    board.keepOnlyTrayItems({capture()});
    EXPECT_FALSE(board.isInCaptureWindow());
    EXPECT_EQ(board.trayItem(), std::nullopt);

    board.raiseTrayCapture(item);
    scheduler.advance(10);
    EXPECT_FALSE(board.isInCaptureWindow()) << "the window closes by itself";

    settings.setTrayQuickRevealEnabled(false);
    board.raiseTrayCapture(capture());
    EXPECT_FALSE(board.isInCaptureWindow());
}

TEST_F(FlashBoardTest, AnUpdateFlashCountsAsSeenOnlyWhenItWasOnScreen)
{
    QSignalSpy seen(&board, &FlashBoard::updateSeen);

    board.raiseUpdate("2.0");
    board.dismissUpdate();
    EXPECT_EQ(seen.count(), 0);

    board.raiseUpdate("2.0");
    board.noteShown(CompactAccessory::updateAvailable);
    scheduler.advance(6);
    EXPECT_EQ(board.update(), std::nullopt);
    EXPECT_EQ(seen.count(), 1);
}

}  // namespace
