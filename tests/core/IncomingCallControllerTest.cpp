#include "core/IncomingCallController.h"

#include "support/FakeIslandStage.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using island::IslandActivity;
using island::IslandPresentation;

namespace {

TEST(IncomingCallController, ALockedScreenKeepsTheRingingCardShutAndClearingIsNewsOnce)
{
    FakeIslandStage island;
    island.locked = true;
    IncomingCallController calls(island);
    QSignalSpy changed(&calls, &IncomingCallController::callChanged);

    calls.show("Ada Byron King", "from iPhone");
    ASSERT_TRUE(calls.call());
    EXPECT_EQ(calls.call()->initials(), "AB");
    EXPECT_EQ(island.shown, IslandPresentation::compact()) << "the caller's name stays off a locked screen";

    island.locked = false;
    calls.show("ada lovelace", "from iPhone");
    EXPECT_EQ(island.shown, IslandPresentation::expanded(IslandActivity::call));
    EXPECT_TRUE(island.pinned);

    calls.clear();
    calls.clear();
    EXPECT_FALSE(calls.call());
    EXPECT_EQ(changed.count(), 3) << "two calls and one clearing";
}

}  // namespace
