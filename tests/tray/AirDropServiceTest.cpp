#include "tray/AirDropService.h"
#include "platform/fakes/FakeNearbyDevices.h"
#include "foundation/VirtualScheduler.h"
#include "tray/CloudShareService.h"

#include <gtest/gtest.h>

namespace {

class AirDropServiceTest : public ::testing::Test {
protected:
    AirDropServiceTest()
    {
        service.onUpdate = [this](const AirDropSnapshot& snapshot) { updates.append(snapshot); };
    }

    FakeNearbyDevices nearby;
    AirDropService service{&nearby};
    QList<AirDropSnapshot> updates;
    const QList<QUrl> files{QUrl::fromLocalFile("/home/u/a.png"), QUrl::fromLocalFile("/home/u/b.pdf")};
    const NearbyDevice pixel{"pixel_7", "Pixel 7"};
    const NearbyDevice tablet{"tab_s9", "Tab S9"};
};

TEST_F(AirDropServiceTest, SendingNothingChangesNothing)
{
    nearby.setDevices({pixel});
    service.send({});
    EXPECT_TRUE(updates.isEmpty());
    EXPECT_EQ(service.phase(), AirDropPhase::idle());
    EXPECT_TRUE(service.files().isEmpty());
    EXPECT_TRUE(nearby.shares.empty());
}

TEST_F(AirDropServiceTest, WithoutADeviceInReachASendFailsAtOnceAndKeepsTheFiles)
{
    EXPECT_FALSE(service.canSend());
    service.send(files);
    const AirDropSnapshot failed{AirDropPhase::failed(QStringLiteral("No paired device is in reach.")), files};
    EXPECT_EQ(updates, QList<AirDropSnapshot>{failed});
    EXPECT_EQ(service.files(), files);
    EXPECT_TRUE(nearby.shares.empty());

    AirDropService unlinked;  // no device link at all
    unlinked.send(files);
    EXPECT_EQ(unlinked.phase(), failed.phase);
    EXPECT_FALSE(unlinked.canSend());
}

TEST_F(AirDropServiceTest, OneDeviceInReachTakesTheFilesAtOnce)
{
    int nearbyChanges = 0;
    QObject::connect(&service, &AirDropService::nearbyChanged, [&] { ++nearbyChanges; });
    nearby.setDevices({pixel});
    EXPECT_TRUE(service.canSend());
    EXPECT_EQ(nearbyChanges, 1);

    service.send(files);
    ASSERT_EQ(nearby.shares.size(), 1u);
    EXPECT_EQ(nearby.shares[0].id, "pixel_7");
    EXPECT_EQ(nearby.shares[0].files, files);
    EXPECT_EQ(service.recipient(), std::optional(pixel));
    EXPECT_FALSE(service.isChoosing());
    nearby.finish(0);
    EXPECT_EQ(updates, (QList<AirDropSnapshot>{{AirDropPhase::sending(), files}, {AirDropPhase::completed(), files}}));
}

TEST_F(AirDropServiceTest, WithSeveralDevicesTheTransferWaitsForAChoice)
{
    nearby.setDevices({pixel, tablet});
    service.send(files);
    EXPECT_TRUE(service.isChoosing());
    EXPECT_TRUE(nearby.shares.empty());
    EXPECT_EQ(updates, (QList<AirDropSnapshot>{{AirDropPhase::sending(), files}}));

    service.sendTo("not_offered");
    EXPECT_TRUE(nearby.shares.empty()) << "only a device offered can be chosen";
    service.sendTo("tab_s9");
    ASSERT_EQ(nearby.shares.size(), 1u);
    EXPECT_EQ(nearby.shares[0].id, "tab_s9");
    EXPECT_FALSE(service.isChoosing());
    service.sendTo("pixel_7");
    EXPECT_EQ(nearby.shares.size(), 1u) << "chosen once";

    nearby.finish(0, QStringLiteral("The device refused the files."));
    EXPECT_EQ(updates.last(),
              (AirDropSnapshot{AirDropPhase::failed(QStringLiteral("The device refused the files.")), files}));
}

TEST_F(AirDropServiceTest, DevicesGoingOutOfReachEndTheTransferAndLateAnswersAreDropped)
{
    // The chosen device leaves while its answer is awaited.
    nearby.setDevices({pixel, tablet});
    service.send(files);
    service.sendTo("pixel_7");
    nearby.setDevices({tablet});
    EXPECT_EQ(service.phase(), AirDropPhase::failed(QStringLiteral("Pixel 7 went out of reach.")));
    nearby.finish(0);
    EXPECT_EQ(service.phase().kind, AirDropPhase::Kind::failed) << "too late";

    // Every device leaves while the user chooses.
    nearby.setDevices({pixel, tablet});
    service.send(files);
    ASSERT_TRUE(service.isChoosing());
    nearby.setDevices({pixel});
    EXPECT_TRUE(service.isChoosing()) << "one left to choose";
    nearby.setDevices({});
    EXPECT_EQ(service.phase(), AirDropPhase::failed(AirDropService::unavailableMessage));

    // A transfer reset while under way ignores its answer.
    nearby.setDevices({pixel});
    service.send(files);
    service.reset();
    nearby.finish(nearby.shares.size() - 1);
    EXPECT_TRUE(service.phase().isIdle());

    // Another device coming or going leaves the transfer alone.
    service.send(files);
    nearby.setDevices({pixel, tablet});
    EXPECT_TRUE(service.phase().isSending());
}

TEST_F(AirDropServiceTest, OnlyLocalFilesAreSent)
{
    nearby.setDevices({pixel});
    service.send({QUrl("https://example.com/a.png")});
    EXPECT_EQ(service.phase(), AirDropPhase::failed(AirDropService::refusedItemsMessage));
    EXPECT_TRUE(nearby.shares.empty());
}

TEST_F(AirDropServiceTest, APreviewReportsSendingThenItsOutcomeAndResetReturnsToIdle)
{
    service.preview(files);
    service.sharingCompleted();
    service.reset();
    EXPECT_EQ(updates,
              (QList<AirDropSnapshot>{
                  {AirDropPhase::sending(), files}, {AirDropPhase::completed(), files}, {AirDropPhase::idle(), {}}}));
    EXPECT_TRUE(nearby.shares.empty());
}

TEST(AirDropPhase, FailuresAreEqualOnlyWithTheSameMessage)
{
    EXPECT_EQ(AirDropPhase::failed("x"), AirDropPhase::failed("x"));
    EXPECT_NE(AirDropPhase::failed("x"), AirDropPhase::failed("y"));
    EXPECT_NE(AirDropPhase::failed(""), AirDropPhase::idle());
    EXPECT_EQ((AirDropPhase{AirDropPhase::Kind::sending, "ignored"}), AirDropPhase::sending());
}

TEST(CloudShareService, EveryPhaseAssignmentCallsTheOwnerAndCancelReturnsToIdle)
{
    VirtualScheduler scheduler;
    CloudShareService service(scheduler, {});
    QList<CloudShareService::Phase> seen;
    QObject::connect(&service, &CloudShareService::phaseChanged, [&] { seen.append(service.phase()); });

    service.setPhase(CloudShareService::Phase::uploading("report.pdf", 0.5));
    service.setPhase(CloudShareService::Phase::uploading("report.pdf", 0.5));
    service.cancel();
    EXPECT_EQ(seen, (QList<CloudShareService::Phase>{CloudShareService::Phase::uploading("report.pdf", 0.5),
                                                     CloudShareService::Phase::uploading("report.pdf", 0.5),
                                                     CloudShareService::Phase::idle()}));
    EXPECT_NE(CloudShareService::Phase::uploading("a", 0.5), CloudShareService::Phase::uploading("a", 0.6));
    EXPECT_NE(CloudShareService::Phase::completed("x"), CloudShareService::Phase::failed("x"));
}

TEST(CloudShareService, AClientCountsAsConfiguredOnlyWithBothIdentifierAndSecret)
{
    VirtualScheduler scheduler;
    CloudShareService service(scheduler, {});
    EXPECT_FALSE(service.clientConfigured());
    QString secret;
    int secretReads = 0;
    service.clientSecret = [&] {
        ++secretReads;
        return secret;
    };
    EXPECT_FALSE(service.clientConfigured());
    EXPECT_EQ(secretReads, 0) << "without an identifier the secret is not asked for";

    service.clientID = QStringLiteral("1234.apps.example");
    EXPECT_FALSE(service.clientConfigured());
    secret = QStringLiteral("secret");
    EXPECT_TRUE(service.clientConfigured()) << "the secret is asked for afresh";
    EXPECT_EQ(secretReads, 2);
}

}  // namespace
