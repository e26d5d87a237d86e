#include "support/AppModelHarness.h"

#include "calendar/CalendarService.h"
#include "sensing/PermissionsService.h"

#include <gtest/gtest.h>

using Kind = PermissionsService::Kind;
using Status = PermissionsService::Status;

// A permissions service made by the model reads the platform's desktop and the model's own
// calendar, and opens its page through the model's settings opener.
TEST(AppModelPermissions, ServiceReadsThePlatformAndTheCalendarAndOpensTheSettingsPage)
{
    AppModelHarness h;
    QList<std::optional<QString>> opened;
    h.model.openSettings = [&](std::optional<QString> page) { opened << page; };
    const std::unique_ptr<PermissionsService> service = h.model.makePermissionsService();
    service->startWatching();

    h.permissions.report(true, DesktopPermissions::Microphone::available, true);
    h.model.services().calendar().setAuthorizationStatus(CalendarAuthorization::fullAccess);
    for (Kind kind : {Kind::accessibility, Kind::calendar, Kind::microphone, Kind::screenRecording})
        EXPECT_EQ(service->status(kind), Status::granted) << PermissionsService::rawValue(kind).toStdString();

    service->request(Kind::fullDisk);
    EXPECT_EQ(opened, (QList<std::optional<QString>>{QStringLiteral("permissions")}));
}
