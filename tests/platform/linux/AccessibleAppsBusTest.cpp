// Other programs' windows read over the accessibility bus: the reader's own connection to it.
#include "platform/AccessibleApps.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// How one read of the program with `processID` went.
std::optional<AccessibleRead::Outcome> readOnce(AccessibleApps& apps, qint64 processID)
{
    std::optional<AccessibleRead::Outcome> outcome;
    apps.readFrontWindow({processID, QString(), false, false}, nullptr,
                         [&outcome](const AccessibleRead& read) { outcome = read.outcome; });
    (void)QTest::qWaitFor([&] { return outcome.has_value(); }, 5000);
    return outcome;
}

// Points AT_SPI_BUS_ADDRESS at `address` while it lives.
class AccessibilityBusAddress {
public:
    explicit AccessibilityBusAddress(const QString& address)
        : previous_(qEnvironmentVariableIsSet(kVariable) ? std::optional(qgetenv(kVariable)) : std::nullopt)
    {
        qputenv(kVariable, address.toUtf8());
    }
    ~AccessibilityBusAddress()
    {
        if (previous_) {
            qputenv(kVariable, *previous_);
        } else {
            qunsetenv(kVariable);
        }
    }

private:
    static constexpr const char* kVariable = "AT_SPI_BUS_ADDRESS";
    std::optional<QByteArray> previous_;
};

}  // namespace

// The bus is not up yet when the first read asks for it (the desktop's launcher starts it late,
// or starts it again): a later read finds it, rather than the reader keeping its failed
// connection for good.
TEST(AccessibleAppsBusTest, ABusThatWasNotUpIsAskedAgainAtTheNextRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString address = QStringLiteral("unix:path=") + dir.filePath("bus");
    const AccessibilityBusAddress pointed(address);
    std::unique_ptr<AccessibleApps> apps = AccessibleApps::create();
    ASSERT_TRUE(apps->isAvailable());
    EXPECT_EQ(readOnce(*apps, QCoreApplication::applicationPid()), AccessibleRead::Outcome::unavailable);

    QProcess daemon;
    daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address", "--address=" + address});
    if (!daemon.waitForStarted() || !daemon.waitForReadyRead(10000)) GTEST_SKIP() << "dbus-daemon did not start";
    // A bus without the accessibility registry: no program is on it.
    EXPECT_EQ(readOnce(*apps, QCoreApplication::applicationPid()), AccessibleRead::Outcome::absent);
    apps.reset();
    daemon.terminate();
    daemon.waitForFinished();
}
