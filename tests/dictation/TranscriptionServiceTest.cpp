#include "foundation/VirtualScheduler.h"
#include "dictation/TextInserter.h"
#include "dictation/TranscriptionService.h"

#include <gtest/gtest.h>

TEST(TranscriptionService, StopEndsARunButKeepsItsTextAndIsSilentWhenIdle)
{
    VirtualScheduler scheduler;
    TranscriptionService service(scheduler);
    QList<TranscriptionSnapshot> snapshots;
    service.onUpdate = [&](const TranscriptionSnapshot& snapshot) { snapshots.append(snapshot); };

    service.stop();
    EXPECT_TRUE(snapshots.isEmpty());

    service.setListening(true);
    service.setTranscript(QStringLiteral("Hello world"));
    service.setLevel(0.4);
    service.setLevelHistory(QList<double>(110, 0.0));
    service.setStartedAt(scheduler.clock().wallNow());
    service.setErrorMessage(QStringLiteral("earlier failure"));
    service.stop();

    EXPECT_EQ(snapshots, (QList<TranscriptionSnapshot>{{false, QStringLiteral("Hello world"), 0}}));
    EXPECT_TRUE(service.levelHistory().isEmpty());
    EXPECT_EQ(service.startedAt(), std::nullopt);
    EXPECT_EQ(service.errorMessage(), QStringLiteral("earlier failure"));

    service.requestAccessAndStart();  // a start request clears the last error first
    EXPECT_EQ(service.errorMessage(), std::nullopt);
    EXPECT_TRUE(service.contextualStrings().isEmpty());
}

TEST(TextInserter, TheEmptyTextIsAlwaysInserted)
{
    TextInserter inserter;
    EXPECT_TRUE(inserter.insert(QString()));
}
