#include "sensing/PermissionsService.h"

#include "foundation/VirtualScheduler.h"
#include "platform/DesktopPermissions.h"
#include "platform/linux/LinuxDesktopPermissions.h"
#include "support/AccessibilityBusMock.h"
#include "support/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QTest>

#include <optional>

namespace {

constexpr int kWaitMs = 5000;
using Kind = PermissionsService::Kind;
using Status = PermissionsService::Status;

}  // namespace

// Accessibility as an X11 desktop's accessibility bus has it: followed while watched, turned on
// by the request, and its page shown only when the bus stays off a second later.
TEST(PermissionsAccessibilityBus, FollowsAndTurnsOnTheAccessibilityBus)
{
    PrivateSessionBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << bus.error().toStdString();
    std::optional<AccessibilityBusMock> mock(std::in_place, bus.address());
    if (mock->isMissing()) GTEST_SKIP() << mock->error().toStdString();
    ASSERT_TRUE(mock->error().isEmpty()) << mock->error().toStdString();
    {
        const QDBusConnection session = QDBusConnection::connectToBus(bus.address(), "permissions-session");
        LinuxDesktopPermissions desktop({true, session});
        desktop.follow();
        VirtualScheduler scheduler;
        QStringList pages;
        PermissionsService service(
            scheduler, PermissionsService::Desktop{&desktop, nullptr, [&](const QString& page) { pages << page; }});
        EXPECT_EQ(service.status(Kind::screenRecording), Status::granted);

        service.startWatching();
        ASSERT_TRUE(mock->setEnabled(true));
        ASSERT_TRUE(QTest::qWaitFor([&] { return service.status(Kind::accessibility) == Status::granted; }, kWaitMs));
        ASSERT_TRUE(mock->setEnabled(false));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return service.status(Kind::accessibility) == Status::notRequested; }, kWaitMs));
        service.stopWatching();

        service.request(Kind::accessibility);
        ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.accessibilityEnabled(); }, kWaitMs)) << "the bus turned on";
        scheduler.advance(PermissionsService::kAccessibilityRecheckDelay);
        EXPECT_EQ(service.status(Kind::accessibility), Status::granted);
        EXPECT_TRUE(pages.isEmpty());

        // No one to turn it on: the page, a second later.
        mock->stop();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop.accessibilityEnabled(); }, kWaitMs));
        service.request(Kind::accessibility);
        scheduler.advance(PermissionsService::kAccessibilityRecheckDelay - 0.01);
        EXPECT_TRUE(pages.isEmpty());
        scheduler.advance(0.01);
        EXPECT_EQ(pages, QStringList{"permissions"});
    }
    QDBusConnection::disconnectFromBus("permissions-session");
}
