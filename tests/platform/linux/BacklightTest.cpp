#include "platform/Backlight.h"
#include "platform/BacklightFiles.h"
#include "platform/linux/SysfsBacklight.h"
#include "support/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <optional>
#include <vector>

TEST(BacklightFiles, OnlyPlainBoundedIntegersCount)
{
    const struct {
        QByteArray brightness;
        QByteArray max;
        std::optional<double> fraction;
    } cases[] = {
        {"128\n", "255\n", 128.0 / 255},
        {"0\n", "255\n", 0.0},
        {"255", "255", 1.0},
        {" 937 \n", "937\n", 1.0},
        {"300\n", "255\n", 1.0},  // a driver reporting above its maximum reads full
        {"5\n", "0\n", std::nullopt},
        {"", "255\n", std::nullopt},
        {"-5\n", "255\n", std::nullopt},
        {"+5\n", "255\n", std::nullopt},
        {"12abc\n", "255\n", std::nullopt},
        {"5\n", "2147483648\n", std::nullopt},  // beyond what the kernel keeps
        {"5\n", "99999999999999999999\n", std::nullopt},
        {"5\n", "2147483647\n", 5.0 / 2147483647},
        {QByteArray("5\0", 2), "255\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.brightness.toStdString() + " / " + c.max.toStdString());
        const std::optional<double> fraction = BacklightFiles::fraction(c.brightness, c.max);
        ASSERT_EQ(fraction.has_value(), c.fraction.has_value());
        if (fraction) {
            EXPECT_DOUBLE_EQ(*fraction, *c.fraction);
        }
    }
}

namespace {

// A sysfs backlight folder of the test's own.
class FakeSysfs {
public:
    void add(const QString& name, const QByteArray& type, const QByteArray& brightness, const QByteArray& max)
    {
        QDir(dir.path()).mkpath(name);
        write(name, "type", type);
        write(name, "brightness", brightness);
        write(name, "max_brightness", max);
    }
    void write(const QString& name, const char* file, const QByteArray& contents)
    {
        QFile out(dir.filePath(name + "/" + file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(contents);
    }
    QString root() const { return dir.path(); }

    QTemporaryDir dir;
};

}  // namespace

TEST(SysfsBacklight, ChoosesFirmwareThenPlatformThenRawWithAUsableMaximum)
{
    const struct {
        const char* why;
        std::vector<std::array<QByteArray, 4>> devices;  // name, type, brightness, max
        QString chosen;
        std::optional<double> brightness;
    } cases[] = {
        {"firmware first",
         {{"acpi_video0", "firmware\n", "10\n", "20\n"},
          {"intel_backlight", "raw\n", "1\n", "2\n"},
          {"dell", "platform\n", "1\n", "4\n"}},
         "acpi_video0",
         0.5},
        {"platform before raw",
         {{"intel_backlight", "raw\n", "1\n", "2\n"}, {"dell", "platform\n", "1\n", "4\n"}},
         "dell",
         0.25},
        {"a maximum of 0 is no backlight",
         {{"acpi_video0", "firmware\n", "0\n", "0\n"}, {"intel_backlight", "raw\n", "3\n", "4\n"}},
         "intel_backlight",
         0.75},
        {"an unreadable level leaves the brightness unknown",
         {{"intel_backlight", "raw\n", "bright\n", "4\n"}},
         "intel_backlight",
         std::nullopt},
        {"unknown types and empty folders are none", {{"led", "keyboard\n", "1\n", "2\n"}}, "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        FakeSysfs sysfs;
        for (const auto& d : c.devices) sysfs.add(d[0], d[1], d[2], d[3]);
        SysfsBacklight backlight(sysfs.root());
        EXPECT_EQ(backlight.deviceName(), c.chosen);
        EXPECT_EQ(backlight.brightness(), c.brightness);
        if (c.chosen.isEmpty()) {
            EXPECT_FALSE(backlight.canSetBrightness());
        }
    }
}

TEST(SysfsBacklight, AChangeIsReadOnceAndReportedOnce)
{
    FakeSysfs sysfs;
    sysfs.add("intel_backlight", "raw\n", "100\n", "400\n");
    SysfsBacklight backlight(sysfs.root());
    QSignalSpy changes(&backlight, &Backlight::brightnessChanged);

    backlight.reread();
    EXPECT_EQ(changes.count(), 0) << "the same value is no change";
    sysfs.write("intel_backlight", "brightness", "300\n");
    backlight.reread();
    backlight.reread();
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<std::optional<double>>(), 0.75);
    sysfs.write("intel_backlight", "brightness", "garbage");
    backlight.reread();
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(backlight.brightness(), std::nullopt);
}

namespace {

// logind's session object as the backlight uses it: SetBrightness, noted.
class FakeLogin1Session final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
public:
    QStringList calls;

public slots:
    void SetBrightness(const QString& subsystem, const QString& name, uint brightness)
    {
        calls << QStringLiteral("%1 %2 %3").arg(subsystem, name).arg(brightness);
    }
};

}  // namespace

TEST(SysfsBacklight, SetsTheSteppedLevelThroughThisSessionOfLogind)
{
    PrivateSessionBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << bus.error().toStdString();
    FakeLogin1Session session;
    {
        QDBusConnection logind = QDBusConnection::connectToBus(bus.address(), "fake-logind");
        ASSERT_TRUE(logind.registerService("org.freedesktop.login1"));
        ASSERT_TRUE(
            logind.registerObject("/org/freedesktop/login1/session/auto", &session, QDBusConnection::ExportAllSlots));
        const QDBusConnection system = QDBusConnection::connectToBus(bus.address(), "backlight-system");

        FakeSysfs sysfs;
        sysfs.add("intel_backlight", "raw\n", "128\n", "255\n");
        SysfsBacklight backlight(sysfs.root(), system);
        ASSERT_TRUE(backlight.canSetBrightness());
        const double current = *backlight.brightness();

        backlight.setBrightness(current + 1.0 / 16);  // a brightness key's step
        backlight.setBrightness(1.4);                 // beyond the top: the maximum
        ASSERT_TRUE(QTest::qWaitFor([&] { return session.calls.size() == 2; }, 5000));
        EXPECT_EQ(session.calls, (QStringList{"backlight intel_backlight 144", "backlight intel_backlight 255"}));
    }
    QDBusConnection::disconnectFromBus("fake-logind");
    QDBusConnection::disconnectFromBus("backlight-system");
}

#include "BacklightTest.moc"
