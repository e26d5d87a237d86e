#include "tray/AirDropService.h"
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

    AirDropService service;
    QList<AirDropSnapshot> updates;
    const QList<QUrl> files{QUrl::fromLocalFile("/home/u/a.png"), QUrl::fromLocalFile("/home/u/b.pdf")};
};

TEST_F(AirDropServiceTest, SendingNothingChangesNothing)
{
    service.send({});
    EXPECT_TRUE(updates.isEmpty());
    EXPECT_EQ(service.phase(), AirDropPhase::idle());
    EXPECT_TRUE(service.files().isEmpty());
}

TEST_F(AirDropServiceTest, WithoutAirDropASendFailsAtOnceAndKeepsTheFilesForARetry)
{
    service.send(files);
    const AirDropSnapshot failed{AirDropPhase::failed(QStringLiteral("AirDrop is unavailable on this computer.")),
                                 files};
    EXPECT_EQ(updates, QList<AirDropSnapshot>{failed});
    EXPECT_EQ(service.files(), files);
}

TEST_F(AirDropServiceTest, ATransferReportsSendingThenItsOutcomeAndResetReturnsToIdle)
{
    service.preview(files);
    service.sharingCompleted();
    service.reset();
    EXPECT_EQ(updates,
              (QList<AirDropSnapshot>{
                  {AirDropPhase::sending(), files}, {AirDropPhase::completed(), files}, {AirDropPhase::idle(), {}}}));

    updates.clear();
    service.preview(files);
    service.sharingFailed(QStringLiteral("The recipient declined."));
    EXPECT_EQ(updates.last(),
              (AirDropSnapshot{AirDropPhase::failed(QStringLiteral("The recipient declined.")), files}));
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
    service.onPhaseChange = [&] { seen.append(service.phase()); };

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
