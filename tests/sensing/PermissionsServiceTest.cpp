#include "sensing/PermissionsService.h"

#include "foundation/VirtualScheduler.h"

#include <gtest/gtest.h>

using Kind = PermissionsService::Kind;
using Status = PermissionsService::Status;

TEST(PermissionsKind, RawValuesAreTheCaseNamesInOrder)
{
    const QStringList expected{"accessibility",   "calendar", "microphone", "fullDisk",
                               "screenRecording", "contacts", "automation"};
    QStringList names;
    for (Kind kind : PermissionsService::allKinds()) {
        names << PermissionsService::rawValue(kind);
        EXPECT_EQ(PermissionsService::kindFromRaw(PermissionsService::rawValue(kind)), kind);
    }
    EXPECT_EQ(names, expected);
}

TEST(PermissionsKind, OtherTextsNameNoKind)
{
    for (const char* text : {"FullDisk", "full-disk", "fulldisk", " fullDisk", "fullDisk ", "", "camera"}) {
        EXPECT_FALSE(PermissionsService::kindFromRaw(QString::fromUtf8(text)).has_value()) << text;
    }
}

TEST(PermissionsService, PublishesStatusesOnlyWhenTheyChange)
{
    VirtualScheduler scheduler;
    PermissionsService service(scheduler);
    int published = 0;
    QObject::connect(&service, &PermissionsService::statusesChanged, [&] { ++published; });

    EXPECT_EQ(service.status(Kind::calendar), Status::notRequested);
    service.setStatuses({{Kind::calendar, Status::denied}, {Kind::microphone, Status::granted}});
    service.setStatuses({{Kind::calendar, Status::denied}, {Kind::microphone, Status::granted}});
    EXPECT_EQ(published, 1);
    EXPECT_EQ(service.status(Kind::calendar), Status::denied);
    EXPECT_EQ(service.status(Kind::automation), Status::notRequested);
}

TEST(PermissionsService, WatchEndsWithTheLastWatcherAndNeverCountsBelowZero)
{
    VirtualScheduler scheduler;
    PermissionsService service(scheduler);
    service.startWatching();
    service.startWatching();
    service.stopWatching();
    EXPECT_TRUE(service.isWatching());
    service.stopWatching();
    EXPECT_FALSE(service.isWatching());
    service.stopWatching();
    service.startWatching();
    EXPECT_TRUE(service.isWatching());
}
