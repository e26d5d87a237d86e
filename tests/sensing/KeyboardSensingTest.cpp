#include "foundation/VirtualScheduler.h"
#include "platform/CapsLockSource.h"
#include "platform/fakes/FakeCapsLockSource.h"
#include "platform/HotKeyGrab.h"
#include "platform/fakes/FakeHotKeyGrab.h"
#include "sensing/CapsLockMonitor.h"
#include "sensing/HotKeyService.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class CapsLockMonitorTest : public ::testing::Test {
protected:
    CapsLockMonitorTest()
    {
        QObject::connect(&monitor, &OnOffMonitor::switched, [this](bool on) { reports.push_back(on); });
    }

    FakeCapsLockSource source;
    CapsLockMonitor monitor{&source};
    std::vector<bool> reports;
};

TEST_F(CapsLockMonitorTest, ReportsEachChangeOnceAndReadsTheStartSilently)
{
    source.set(true);  // before start: not watched, not reported
    monitor.start();
    EXPECT_TRUE(monitor.state());
    source.report();  // a second report of nothing new
    source.set(false);
    source.report();
    source.set(false);
    source.set(true);
    EXPECT_EQ(reports, (std::vector<bool>{false, true}));
}

TEST_F(CapsLockMonitorTest, AChangeWhileStoppedBecomesTheStateSilently)
{
    monitor.start();
    monitor.stop();
    EXPECT_FALSE(source.watching);
    source.set(true);
    monitor.start();
    EXPECT_TRUE(monitor.state());
    EXPECT_TRUE(reports.empty());
}

TEST_F(CapsLockMonitorTest, StartTwiceWatchesOnceAndStopTwiceIsHarmless)
{
    monitor.start();
    monitor.start();
    EXPECT_EQ(source.watchCalls, 1);
    source.set(true);
    EXPECT_EQ(reports.size(), 1u);  // one connection, one report
    monitor.stop();
    monitor.stop();
    source.set(false);
    EXPECT_EQ(reports.size(), 1u);
}

TEST(CapsLockMonitorWithoutSource, RunsAndReportsNothing)
{
    UnavailableCapsLockSource unavailable;
    for (CapsLockSource* source : {static_cast<CapsLockSource*>(nullptr), static_cast<CapsLockSource*>(&unavailable)}) {
        CapsLockMonitor monitor{source};
        monitor.start();
        EXPECT_TRUE(monitor.isRunning());
        EXPECT_FALSE(monitor.state());
        monitor.stop();
    }
}

class HotKeyServiceTest : public ::testing::Test {
protected:
    HotKeyServiceTest()
    {
        QObject::connect(&service, &HotKeyService::transcribeHotKeyPressed, [this] { ++transcribes; });
        QObject::connect(&service, &HotKeyService::trayHotKeyPressed, [this] { ++trays; });
    }

    VirtualScheduler scheduler;
    FakeHotKeyGrab grab;
    HotKeyService service{scheduler, &grab};
    int transcribes = 0;
    int trays = 0;
};

TEST_F(HotKeyServiceTest, RegistersAltSuperMAndCallsBackOnALaterTurn)
{
    service.start();
    ASSERT_EQ(grab.held, (std::set<int>{HotKeyService::kTranscribeId}));
    EXPECT_EQ(grab.lastKey.keysym, 0x6du);
    EXPECT_EQ(grab.lastKey.modifiers, Qt::AltModifier | Qt::MetaModifier);
    grab.press(HotKeyService::kTranscribeId);
    EXPECT_EQ(transcribes, 0);  // not while the key's event is handled
    scheduler.runPending();
    EXPECT_EQ(transcribes, 1);
    EXPECT_EQ(trays, 0);
}

TEST_F(HotKeyServiceTest, RoutesIdsToTheirCallbacks)
{
    service.start();
    grab.deliver(HotKeyService::kTrayId);
    grab.deliver(3);
    scheduler.runPending();
    EXPECT_EQ(trays, 1);
    EXPECT_EQ(transcribes, 0);
}

TEST_F(HotKeyServiceTest, StopLetsGoAndStartAgainRegistersOnce)
{
    service.start();
    service.start();
    EXPECT_EQ(grab.grabCalls, 1);
    service.stop();
    service.stop();
    EXPECT_TRUE(grab.held.empty());
    grab.deliver(HotKeyService::kTranscribeId);  // a press left over from before the stop
    scheduler.runPending();
    EXPECT_EQ(transcribes, 0);

    service.start();
    EXPECT_EQ(grab.grabCalls, 2);
    grab.press(HotKeyService::kTranscribeId);
    scheduler.runPending();
    EXPECT_EQ(transcribes, 1);  // one connection, one call
}

TEST_F(HotKeyServiceTest, ARefusedKeyStaysDeadAndTheServiceRuns)
{
    grab.refused.insert(HotKeyService::kTranscribeId);
    service.start();
    EXPECT_TRUE(service.isRunning());
    grab.press(HotKeyService::kTranscribeId);
    scheduler.runPending();
    EXPECT_EQ(transcribes, 0);
}

TEST_F(HotKeyServiceTest, ACallbackQueuedBeforeTheServiceGoesIsDropped)
{
    auto owned = std::make_unique<HotKeyService>(scheduler, &grab);
    QObject::connect(owned.get(), &HotKeyService::transcribeHotKeyPressed, [this] { ++transcribes; });
    owned->start();
    grab.press(HotKeyService::kTranscribeId);
    owned.reset();
    scheduler.runPending();
    EXPECT_EQ(transcribes, 0);
}

}  // namespace
