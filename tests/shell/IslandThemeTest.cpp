#include "shell/DesktopAccentWatcher.h"
#include "shell/IslandTheme.h"
#include "support/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QSignalSpy>

#include <array>
#include <cmath>
#include <limits>
#include <memory>

namespace {

TEST(IslandThemeTest, FixedColours)
{
    EXPECT_EQ(IslandTheme::brand(), QColor::fromRgbF(0.953f, 0.294f, 0.22f));
    EXPECT_EQ(IslandTheme::accentBlue(), QColor::fromRgbF(0.3f, 0.64f, 1.0f));
    EXPECT_EQ(IslandTheme::secondaryText(), QColor::fromRgbF(1, 1, 1, 0.58f));
    EXPECT_EQ(IslandTheme::tertiaryText(), QColor::fromRgbF(1, 1, 1, 0.35f));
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

TEST(IslandThemeTest, PortalColourComponentsOutsideZeroToOneMeanNoAccent)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double red, green, blue;
        bool accent;
    };
    const Case cases[] = {
        {0.2, 0.4, 0.6, true}, {0, 0, 0, true},      {1, 1, 1, true},     {-1, -1, -1, false},
        {1.01, 0.5, 0.5, false}, {0.5, -0.01, 0.5, false}, {0.5, 0.5, nan, false},
    };
    for (const Case& c : cases) {
        const std::optional<QColor> colour = portalAccentColor(c.red, c.green, c.blue);
        EXPECT_EQ(colour.has_value(), c.accent) << c.red << " " << c.green << " " << c.blue;
        if (colour) {
            EXPECT_NEAR(colour->redF(), c.red, 1e-6);
        }
    }
}

QVariant rgb(double red, double green, double blue)
{
    QDBusArgument argument;
    argument.beginStructure();
    argument << red << green << blue;
    argument.endStructure();
    return QVariant::fromValue(argument);
}

// The desktop portal's settings, as far as the accent goes: a current colour, optionally
// none (the desktop sets no accent), and optionally only the old Read method.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    std::optional<std::array<double, 3>> accent;
    bool readOneMissing = false;
    int reads = 0;

public slots:
    QDBusVariant ReadOne(const QString& group, const QString& key)
    {
        if (readOneMissing) {
            sendErrorReply(QDBusError::UnknownMethod, "no ReadOne here");
            return {};
        }
        return answer(group, key);
    }

    QDBusVariant Read(const QString& group, const QString& key)
    {
        // The old method wraps the value in one more variant.
        return QDBusVariant(QVariant::fromValue(answer(group, key)));
    }

private:
    QDBusVariant answer(const QString& group, const QString& key)
    {
        ++reads;
        if (group != "org.freedesktop.appearance" || key != "accent-color" || !accent) {
            sendErrorReply("org.freedesktop.portal.Error.NotFound", "Requested setting not found");
            return {};
        }
        return QDBusVariant(rgb((*accent)[0], (*accent)[1], (*accent)[2]));
    }
};

// The watcher against a fake portal on a session bus of the test's own.
class DesktopAccentWatcherTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        bus = std::make_unique<PrivateSessionBus>();
        if (!bus->isRunning()) skipReason = bus->error();
    }
    static void TearDownTestSuite() { bus.reset(); }

    void SetUp() override
    {
        if (!skipReason.isEmpty()) GTEST_SKIP() << "no D-Bus to test with: " << skipReason.toStdString();
        service = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(bus->address(), "kit-portal"));
        client = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(bus->address(), "kit-client"));
        ASSERT_TRUE(service->registerService("org.freedesktop.portal.Desktop"));
        ASSERT_TRUE(service->registerObject("/org/freedesktop/portal/desktop", &portal, QDBusConnection::ExportAllSlots));
        IslandTheme::useDesktopAccent(std::nullopt);
    }

    void TearDown() override
    {
        watcher.reset();
        IslandTheme::useDesktopAccent(std::nullopt);
        if (!service) return;
        service->unregisterObject("/org/freedesktop/portal/desktop");
        service->unregisterService("org.freedesktop.portal.Desktop");
        service.reset();
        client.reset();
        QDBusConnection::disconnectFromBus("kit-portal");
        QDBusConnection::disconnectFromBus("kit-client");
    }

    DesktopAccentWatcher& startWatcher()
    {
        watcher = std::make_unique<DesktopAccentWatcher>(*client);
        return *watcher;
    }

    void emitSettingChanged(const QString& key, const QVariant& value)
    {
        QDBusMessage signal = QDBusMessage::createSignal("/org/freedesktop/portal/desktop",
                                                         "org.freedesktop.portal.Settings", "SettingChanged");
        signal << QString("org.freedesktop.appearance") << key << QVariant::fromValue(QDBusVariant(value));
        ASSERT_TRUE(service->send(signal));
    }

    // Runs the event loop until `done` holds, for at most five seconds.
    template <typename Done>
    static bool waitUntil(Done done)
    {
        const QDeadlineTimer deadline(5000);
        while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }

    static inline std::unique_ptr<PrivateSessionBus> bus;
    static inline QString skipReason;
    std::unique_ptr<QDBusConnection> service;
    std::unique_ptr<QDBusConnection> client;
    FakePortal portal;
    std::unique_ptr<DesktopAccentWatcher> watcher;
};

TEST_F(DesktopAccentWatcherTest, ReadsTheDesktopAccentAndFollowsItsChanges)
{
    portal.accent = {{0.2, 0.4, 0.8}};
    DesktopAccentWatcher& accent = startWatcher();
    QSignalSpy changes(&accent, &DesktopAccentWatcher::accentChanged);
    accent.refresh();
    ASSERT_TRUE(waitUntil([&] { return changes.count() == 1; }));
    EXPECT_EQ(IslandTheme::accent(), QColor::fromRgbF(0.2f, 0.4f, 0.8f));
    emitSettingChanged("accent-color", rgb(0.9, 0.1, 0.1));
    ASSERT_TRUE(waitUntil([&] { return changes.count() == 2; }));
    EXPECT_EQ(IslandTheme::accent(), QColor::fromRgbF(0.9f, 0.1f, 0.1f));

    // The desktop unsets its accent: out-of-range components.
    emitSettingChanged("accent-color", rgb(-1, -1, -1));
    ASSERT_TRUE(waitUntil([&] { return changes.count() == 3; }));
    EXPECT_EQ(IslandTheme::accent(), IslandTheme::brand());
    EXPECT_EQ(portal.reads, 1) << "changes come with the signal, without reading again";
}

TEST_F(DesktopAccentWatcherTest, IgnoresOtherSettings)
{
    DesktopAccentWatcher& accent = startWatcher();
    QSignalSpy changes(&accent, &DesktopAccentWatcher::accentChanged);
    emitSettingChanged("color-scheme", QVariant::fromValue(1u));
    emitSettingChanged("accent-color", rgb(0.1, 0.9, 0.1));
    ASSERT_TRUE(waitUntil([&] { return changes.count() == 1; }));
    EXPECT_EQ(IslandTheme::accent(), QColor::fromRgbF(0.1f, 0.9f, 0.1f));
}

TEST_F(DesktopAccentWatcherTest, FallsBackToReadOnAnOlderPortal)
{
    portal.accent = {{0.5, 0.25, 1.0}};
    portal.readOneMissing = true;
    DesktopAccentWatcher& accent = startWatcher();
    QSignalSpy changes(&accent, &DesktopAccentWatcher::accentChanged);
    accent.refresh();
    ASSERT_TRUE(waitUntil([&] { return changes.count() == 1; }));
    EXPECT_EQ(IslandTheme::accent(), QColor::fromRgbF(0.5f, 0.25f, 1.0f));
}

TEST_F(DesktopAccentWatcherTest, AnAccentTheDesktopNoLongerSetsGoesBackToTheBrand)
{
    IslandTheme::useDesktopAccent(QColor(Qt::green));
    DesktopAccentWatcher& accent = startWatcher();
    QSignalSpy changes(&accent, &DesktopAccentWatcher::accentChanged);
    accent.refresh();  // the portal answers "not found"
    ASSERT_TRUE(waitUntil([&] { return changes.count() == 1; }));
    EXPECT_EQ(IslandTheme::accent(), IslandTheme::brand());
}

TEST_F(DesktopAccentWatcherTest, AnAnswerOvertakenByASignalIsDropped)
{
    portal.accent = {{0.2, 0.4, 0.8}};
    DesktopAccentWatcher& accent = startWatcher();
    QSignalSpy changes(&accent, &DesktopAccentWatcher::accentChanged);
    accent.refresh();
    // Sent before the portal can answer the read, so it is newer than the answer.
    emitSettingChanged("accent-color", rgb(0.9, 0.9, 0.1));
    ASSERT_TRUE(waitUntil([&] { return portal.reads == 1; }));
    // A last change, sent after the answer: once it arrives, so has the answer.
    emitSettingChanged("accent-color", rgb(0.1, 0.9, 0.9));
    ASSERT_TRUE(waitUntil([&] { return IslandTheme::accent() == QColor::fromRgbF(0.1f, 0.9f, 0.9f); }));

    QList<QColor> seen;
    for (const QList<QVariant>& change : changes) seen.append(change.first().value<QColor>());
    EXPECT_EQ(seen, (QList<QColor>{QColor::fromRgbF(0.9f, 0.9f, 0.1f), QColor::fromRgbF(0.1f, 0.9f, 0.9f)}))
        << "the stale answer must not show in between";
}

}  // namespace

#include "IslandThemeTest.moc"
