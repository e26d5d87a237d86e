#include "shell/kit/IslandTheme.h"

#include "calendar/CalendarService.h"
#include "platform/SessionEvents.h"
#include "platform/linux/DBusSessionEvents.h"
#include "shell/kit/IslandLabel.h"
#include "shell/island/IslandMotion.h"
#include "shell/stage/IslandRootView.h"
#include "shell/PaintCounter.h"
#include "support/AppModelHarness.h"
#include "support/FakePortal.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

TEST(IslandThemeTest, FixedColours)
{
    EXPECT_EQ(IslandTheme::brand(), QColor::fromRgbF(0.953f, 0.294f, 0.22f));
    EXPECT_EQ(IslandTheme::accentBlue(), QColor::fromRgbF(0.3f, 0.64f, 1.0f));
    EXPECT_EQ(IslandTheme::secondaryText(), QColor::fromRgbF(1, 1, 1, 0.58f));
    EXPECT_EQ(IslandTheme::tertiaryText(), QColor::fromRgbF(1, 1, 1, 0.35f));

    struct Named {
        const char* name;
        QColor colour;
        QColor expected;
    };
    const Named named[] = {
        {"primary", IslandTheme::primary(), QColor(255, 255, 255)},
        {"body", IslandTheme::body(), QColor(0, 0, 0)},
        {"black", IslandTheme::black(0.36), QColor::fromRgbF(0, 0, 0, 0.36f)},
        {"system red", IslandTheme::systemRed(), QColor(255, 69, 58)},
        {"system pink", IslandTheme::systemPink(), QColor(255, 55, 95)},
        {"system orange", IslandTheme::systemOrange(), QColor(255, 159, 10)},
        {"system green", IslandTheme::systemGreen(), QColor(48, 209, 88)},
        {"system indigo", IslandTheme::systemIndigo(), QColor(94, 92, 230)},
        {"focus timer", IslandTheme::focusTimer(), QColor::fromRgbF(1.0f, 0.58f, 0.16f)},
        {"join button", IslandTheme::joinButton(), QColor::fromRgbF(0.2f, 0.7f, 0.38f)},
        {"join button label", IslandTheme::joinButtonLabel(), QColor::fromRgbF(0, 0, 0, 0.85f)},
        {"charging", IslandTheme::charging(), QColor::fromRgbF(0.24f, 0.78f, 0.42f)},
    };
    for (const Named& n : named) EXPECT_EQ(n.colour, n.expected) << n.name;
}

TEST(IslandThemeTest, AccentFollowsTheDesktopAndFallsBackToTheBrand)
{
    const QColor green(20, 200, 80);
    EXPECT_EQ(IslandTheme::accent(), IslandTheme::brand()) << "no desktop accent has been read yet";

    EXPECT_TRUE(IslandTheme::useDesktopAccent(green));
    EXPECT_EQ(IslandTheme::accent(), green);
    EXPECT_FALSE(IslandTheme::useDesktopAccent(green)) << "the same colour again is no change";

    EXPECT_TRUE(IslandTheme::useDesktopAccent(std::nullopt));
    EXPECT_EQ(IslandTheme::accent(), IslandTheme::brand());
    EXPECT_EQ(IslandTheme::accentFor(QColor()), IslandTheme::brand()) << "an invalid colour counts as none";
}

// The whole way of a new accent: the portal announces it, the session reports it, the model
// relays it, the theme takes it and the island is rebuilt in it and repainted.
TEST(IslandThemeTest, APortalAccentChangeRecoloursAndRepaintsTheIsland)
{
    PortalOnPrivateBus portal;  // first, so that everything below talks to its bus
    if (!portal.skipReason().isEmpty()) GTEST_SKIP() << "no D-Bus to test with: " << portal.skipReason().toStdString();
    IslandTheme::useDesktopAccent(std::nullopt);
    portal.portal.accent = {{0.2, 0.4, 0.8}};
    DBusSessionEvents session;
    AppModelHarness h({.session = &session});
    IslandMotion motion(h.model, h.scheduler);
    IslandRootView root(h.model, motion, h.scheduler);
    root.resize(780, 440);
    root.show();
    h.scheduler.advance(1);

    // Every label of the island drawn in the accent, recognisable by its colour.
    const auto labelsIn = [&root](const QColor& colour) {
        int count = 0;
        for (const IslandLabel* label : root.findChildren<IslandLabel*>()) {
            count += label->isVisible() && label->color() == colour;
        }
        return count;
    };
    h.model.start();
    // The imminent meeting beside the notch shows its symbol in the accent.
    CalendarEventItem meeting;
    meeting.id = QStringLiteral("m");
    meeting.title = QStringLiteral("Standup");
    meeting.startDate = h.scheduler.clock().wallNow().addSecs(300);
    meeting.endDate = meeting.startDate.addSecs(1800);
    meeting.meetingURL = QUrl(QStringLiteral("https://meet.example.com/abc"));
    h.model.services().calendar().setEvents({meeting});
    h.scheduler.advance(1);
    const QColor desktop = QColor::fromRgbF(0.2f, 0.4f, 0.8f);
    ASSERT_TRUE(waitUntil([&] { return IslandTheme::accent() == desktop; })) << "the accent is read at start";
    ASSERT_TRUE(waitUntil([&] { return labelsIn(desktop) > 0; }));

    PaintCounter paints(root);
    ASSERT_TRUE(portal.emitSettingChanged("accent-color", portalRgb(0.9, 0.1, 0.1)));
    const QColor changed = QColor::fromRgbF(0.9f, 0.1f, 0.1f);
    ASSERT_TRUE(waitUntil([&] { return IslandTheme::accent() == changed; }));
    ASSERT_TRUE(waitUntil([&] { return paints.count > 0; })) << "the island repaints";
    EXPECT_GT(labelsIn(changed), 0);
    EXPECT_EQ(labelsIn(desktop), 0) << "nothing keeps the old accent";

    h.model.stop();
    IslandTheme::useDesktopAccent(std::nullopt);
}

}  // namespace
