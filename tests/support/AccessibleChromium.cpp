#include "support/AccessibleChromium.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

const char* const kLauncher = "/usr/libexec/at-spi-bus-launcher";
const char* const kAtspiAddress = "AT_SPI_BUS_ADDRESS";

void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

}  // namespace

AccessibleChromium::AccessibleChromium(const QList<std::pair<QString, QByteArray>>& pages)
{
    error_ = start(pages);
    if (error_.isEmpty()) return;
    stop(browser_);
    stop(launcher_);
}

QString AccessibleChromium::start(const QList<std::pair<QString, QByteArray>>& pages)
{
    if (!QFileInfo(QString::fromLatin1(kProgram)).isExecutable())
        return (QStringLiteral("Debian's chromium is not installed (apt-get install chromium)"));
    if (!QFileInfo(QString::fromLatin1(kLauncher)).isExecutable())
        return (QStringLiteral("at-spi2-core is not installed (tools/setup.sh installs it)"));
    if (!x_.isRunning()) return (QStringLiteral("no private X server: ") + x_.error());
    if (!bus_.isRunning()) return (QStringLiteral("no private session bus: ") + bus_.error());
    if (!dir_.isValid()) return (QStringLiteral("no temporary folder"));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", bus_.address());
    environment.insert("DISPLAY", QString::fromLatin1(x_.displayName()));
    environment.insert("HOME", dir_.filePath("home"));
    environment.insert("XDG_CONFIG_HOME", dir_.filePath("home/config"));
    environment.insert("XDG_CACHE_HOME", dir_.filePath("home/cache"));
    environment.insert("GSETTINGS_BACKEND", "memory");
    QDir(dir_.path()).mkpath("home/config");
    launcher_.setProcessEnvironment(environment);
    launcher_.start(QString::fromLatin1(kLauncher), {"--launch-immediately"});
    if (!launcher_.waitForStarted()) return (QStringLiteral("at-spi-bus-launcher did not start"));

    // The accessibility bus: its address, and its switch on before the browser starts.
    QDBusConnection session = QDBusConnection::connectToBus(bus_.address(), QStringLiteral("lumeva-chromium-fixture"));
    QString address;
    (void)QTest::qWaitFor(
        [&] {
            const QDBusMessage reply = session.call(
                QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"));
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                address = reply.arguments().constFirst().toString();
            return !address.isEmpty();
        },
        10000);
    QDBusMessage enable =
        QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set");
    enable << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
           << QVariant::fromValue(QDBusVariant(true));
    const bool enabled = session.call(enable).type() == QDBusMessage::ReplyMessage;
    QDBusConnection::disconnectFromBus(QStringLiteral("lumeva-chromium-fixture"));
    if (address.isEmpty() || !enabled) return (QStringLiteral("the accessibility bus did not start"));
    if (qEnvironmentVariableIsSet(kAtspiAddress)) previousAtspiAddress_ = qgetenv(kAtspiAddress);
    qputenv(kAtspiAddress, address.toUtf8());

    QStringList arguments{"--no-sandbox",
                          "--disable-gpu",
                          "--no-first-run",
                          "--disable-background-networking",
                          "--disable-component-update",
                          "--disable-sync",
                          "--disable-default-apps",
                          "--password-store=basic",
                          "--force-renderer-accessibility",
                          "--window-size=1200,800",
                          "--user-data-dir=" + dir_.filePath("profile")};
    for (const auto& [name, html] : pages) {
        QFile file(dir_.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(html) != html.size())
            return (QStringLiteral("a page could not be written"));
        arguments.append(pageUrl(name).toString());
    }
    browser_.setProcessEnvironment(environment);
    // The browser complains of the system bus and the like it does not find: not the test's.
    browser_.setStandardOutputFile(QProcess::nullDevice());
    browser_.setStandardErrorFile(QProcess::nullDevice());
    browser_.start(QString::fromLatin1(kProgram), arguments);
    if (!browser_.waitForStarted()) return (QStringLiteral("chromium did not start"));
    return {};
}

AccessibleChromium::~AccessibleChromium()
{
    stop(browser_);
    stop(launcher_);
    if (previousAtspiAddress_) {
        qputenv(kAtspiAddress, *previousAtspiAddress_);
    } else {
        qunsetenv(kAtspiAddress);
    }
}

QUrl AccessibleChromium::pageUrl(const QString& fileName) const { return QUrl::fromLocalFile(dir_.filePath(fileName)); }
