#include "sensing/PermissionsService.h"

#include "calendar/CalendarService.h"
#include "foundation/VirtualScheduler.h"
#include "platform/DesktopPermissions.h"
#include "platform/fakes/FakeDesktopPermissions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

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

namespace {

using Microphone = DesktopPermissions::Microphone;

// A service on a desktop and a calendar the test plays, recording the pages it opens.
class PermissionsOnDesktop : public ::testing::Test {
protected:
    std::unique_ptr<PermissionsService> makeService()
    {
        return std::make_unique<PermissionsService>(
            scheduler,
            PermissionsService::Desktop{&desktop, &calendar, [this](const QString& page) { pages << page; }});
    }

    VirtualScheduler scheduler;
    FakeDesktopPermissions desktop;
    CalendarService calendar{scheduler};
    QStringList pages;
};

}  // namespace

TEST_F(PermissionsOnDesktop, ReadsEveryKindAtCreation)
{
    desktop.report(true, Microphone::refused, true);
    calendar.setAuthorizationStatus(CalendarAuthorization::fullAccess);
    const auto service = makeService();
    const PermissionsService::Statuses expected{
        {Kind::accessibility, Status::granted},   {Kind::calendar, Status::granted},
        {Kind::microphone, Status::denied},       {Kind::fullDisk, Status::notRequested},
        {Kind::screenRecording, Status::granted}, {Kind::contacts, Status::notRequested},
        {Kind::automation, Status::notRequested},
    };
    EXPECT_EQ(service->statuses(), expected);

    // Nothing given: every kind there, none allowed.
    const PermissionsService bare(scheduler);
    ASSERT_EQ(bare.statuses().size(), 7u);
    for (const auto& [kind, status] : bare.statuses())
        EXPECT_EQ(status, Status::notRequested) << PermissionsService::rawValue(kind).toStdString();
}

TEST_F(PermissionsOnDesktop, CalendarAndMicrophoneReadingsMapToStatuses)
{
    const struct {
        CalendarAuthorization authorization;
        Status status;
    } calendarCases[] = {
        {CalendarAuthorization::notDetermined, Status::notRequested},
        {CalendarAuthorization::restricted, Status::denied},
        {CalendarAuthorization::denied, Status::denied},
        {CalendarAuthorization::fullAccess, Status::granted},
        {CalendarAuthorization::writeOnly, Status::denied},
    };
    const struct {
        Microphone microphone;
        Status status;
    } microphoneCases[] = {
        {Microphone::unknown, Status::notRequested},
        {Microphone::available, Status::granted},
        {Microphone::refused, Status::denied},
    };
    const auto service = makeService();
    for (const auto& c : calendarCases) {
        calendar.setAuthorizationStatus(c.authorization);
        service->refresh();
        EXPECT_EQ(service->status(Kind::calendar), c.status) << int(c.authorization);
    }
    for (const auto& c : microphoneCases) {
        desktop.report(false, c.microphone, false);
        service->refresh();
        EXPECT_EQ(service->status(Kind::microphone), c.status) << int(c.microphone);
    }
}

TEST_F(PermissionsOnDesktop, RequestOpensThePermissionsPageUnlessGrantedOrAskable)
{
    const struct {
        Kind kind;
        bool desktopAllows;  // accessibility, microphone and screen allowed
        CalendarAuthorization authorization;
        bool opensPage;
    } cases[] = {
        {Kind::microphone, true, CalendarAuthorization::notDetermined, false},
        {Kind::microphone, false, CalendarAuthorization::notDetermined, true},
        {Kind::screenRecording, true, CalendarAuthorization::notDetermined, false},
        {Kind::screenRecording, false, CalendarAuthorization::notDetermined, true},
        {Kind::calendar, false, CalendarAuthorization::fullAccess, false},
        // Undecided: the calendar is asked instead.
        {Kind::calendar, false, CalendarAuthorization::notDetermined, false},
        {Kind::calendar, false, CalendarAuthorization::writeOnly, true},
        {Kind::calendar, false, CalendarAuthorization::denied, true},
        {Kind::calendar, false, CalendarAuthorization::restricted, true},
        {Kind::fullDisk, true, CalendarAuthorization::fullAccess, true},
        {Kind::contacts, true, CalendarAuthorization::fullAccess, true},
        // Browser control is switched on here, not on a page.
        {Kind::automation, true, CalendarAuthorization::fullAccess, false},
        {Kind::accessibility, true, CalendarAuthorization::notDetermined, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(PermissionsService::rawValue(c.kind).toStdString() + " allowed " +
                     std::to_string(c.desktopAllows) + " calendar " + std::to_string(int(c.authorization)));
        desktop.report(c.desktopAllows, c.desktopAllows ? Microphone::available : Microphone::unknown, c.desktopAllows);
        calendar.setAuthorizationStatus(c.authorization);
        const auto service = makeService();
        pages.clear();
        service->request(c.kind);
        scheduler.advance(PermissionsService::kAccessibilityRecheckDelay);
        EXPECT_EQ(pages, c.opensPage ? QStringList{"permissions"} : QStringList{});
        // Nothing here waits for a relaunch.
        EXPECT_FALSE(service->fullDiskAwaitingRelaunch());
    }
    EXPECT_EQ(desktop.enableRequests, 0) << "accessibility already on is not switched again";
    EXPECT_EQ(desktop.browserControlRequests, 1);
    // Once on, it reads as granted and is not switched again.
    desktop.browserControl = true;
    const auto service = makeService();
    EXPECT_EQ(service->status(Kind::automation), PermissionsService::Status::granted);
    service->request(Kind::automation);
    EXPECT_EQ(desktop.browserControlRequests, 1);
}

TEST_F(PermissionsOnDesktop, AccessibilityRequestSwitchesTheBusAndShowsThePageOnlyIfStillOffASecondLater)
{
    const struct {
        const char* name;
        bool switchable;  // the desktop has a switch for us (not Wayland)
        bool turnsOn;     // it reports the bus on before the re-check
        bool opensPage;
    } cases[] = {
        {"turned on in time", true, true, false},
        {"never turned on", true, false, true},
        {"no switch", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.report(false, Microphone::unknown, false);
        desktop.switchable = c.switchable;
        desktop.enableRequests = 0;
        pages.clear();
        const auto service = makeService();
        service->request(Kind::accessibility);
        EXPECT_EQ(desktop.enableRequests, 1);
        scheduler.advance(PermissionsService::kAccessibilityRecheckDelay / 2);
        if (c.turnsOn) desktop.report(true, Microphone::unknown, false);
        scheduler.advance(PermissionsService::kAccessibilityRecheckDelay / 2 - 0.01);
        EXPECT_TRUE(pages.isEmpty());
        scheduler.advance(0.01);
        EXPECT_EQ(pages, c.opensPage ? QStringList{"permissions"} : QStringList{});
        EXPECT_EQ(service->status(Kind::accessibility), c.turnsOn ? Status::granted : Status::notRequested);
    }

    // A service gone before the re-check opens nothing.
    pages.clear();
    makeService()->request(Kind::accessibility);
    scheduler.advance(PermissionsService::kAccessibilityRecheckDelay);
    EXPECT_TRUE(pages.isEmpty());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(PermissionsOnDesktop, ChangesAreReadWhileWatchedWithoutATimer)
{
    const auto service = makeService();
    int published = 0;
    QObject::connect(service.get(), &PermissionsService::statusesChanged, [&] { ++published; });

    // Unwatched, a change waits for the next read; a request ends with one.
    desktop.report(false, Microphone::available, false);
    EXPECT_EQ(service->status(Kind::microphone), Status::notRequested);
    service->request(Kind::contacts);
    EXPECT_EQ(service->status(Kind::microphone), Status::granted);
    EXPECT_EQ(published, 1);

    service->startWatching();
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    desktop.report(true, Microphone::available, false);
    EXPECT_EQ(service->status(Kind::accessibility), Status::granted);
    desktop.report(true, Microphone::available, false);  // the same readings publish nothing
    calendar.setAuthorizationStatus(CalendarAuthorization::denied);
    EXPECT_EQ(service->status(Kind::calendar), Status::denied);
    EXPECT_EQ(published, 3);

    service->stopWatching();
    desktop.report(false, Microphone::refused, true);
    EXPECT_EQ(service->status(Kind::microphone), Status::granted);
    EXPECT_EQ(published, 3);
}

TEST_F(PermissionsOnDesktop, CalendarAnswerIsReadWhenItComesEvenUnwatched)
{
    const auto service = makeService();
    service->request(Kind::calendar);
    EXPECT_TRUE(pages.isEmpty());
    calendar.setAuthorizationStatus(CalendarAuthorization::fullAccess);
    EXPECT_EQ(service->status(Kind::calendar), Status::granted);
    // Only the one answer: a later change waits for a read again.
    calendar.setAuthorizationStatus(CalendarAuthorization::denied);
    EXPECT_EQ(service->status(Kind::calendar), Status::granted);
}

TEST(PermissionsServiceAvailabilityTest, OnlyWhatThisDesktopCanGrantIsAvailable)
{
    VirtualScheduler scheduler;
    FakeDesktopPermissions desktop;
    PermissionsService withDesktop(scheduler, PermissionsService::Desktop{&desktop, nullptr, {}});
    PermissionsService without(scheduler);
    using K = PermissionsService::Kind;
    const std::tuple<K, bool, bool> cases[] = {
        {K::accessibility, true, false}, {K::calendar, true, true},         {K::microphone, true, false},
        {K::fullDisk, false, false},     {K::screenRecording, true, false}, {K::contacts, false, false},
        {K::automation, true, false},
    };
    for (const auto& [kind, withIt, withoutIt] : cases) {
        EXPECT_EQ(withDesktop.isAvailable(kind), withIt) << PermissionsService::rawValue(kind).toStdString();
        EXPECT_EQ(without.isAvailable(kind), withoutIt) << PermissionsService::rawValue(kind).toStdString();
    }
}
