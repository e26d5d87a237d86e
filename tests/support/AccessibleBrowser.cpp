#include "support/AccessibleBrowser.h"

#include "support/ChildProcesses.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDeadlineTimer>
#include <QTest>

#include <csignal>
#include <sys/types.h>

namespace {

const char* const kLauncher = "/usr/libexec/at-spi-bus-launcher";
const char* const kAtspiAddress = "AT_SPI_BUS_ADDRESS";

// The processes `processID` started, and theirs, as /proc lists them now.
QList<pid_t> descendantsOf(qint64 processID)
{
    QList<pid_t> found;
    QList<qint64> parents{processID};
    while (!parents.isEmpty() && found.size() < 512) {
        const qint64 parent = parents.takeFirst();
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(parent));
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile children(tasks.filePath(task + QStringLiteral("/children")));
            if (!children.open(QIODevice::ReadOnly)) continue;
            for (const QByteArray& child : children.readAll().split(' ')) {
                bool number = false;
                const qint64 id = child.trimmed().toLongLong(&number);
                if (!number || id <= 0 || found.contains(pid_t(id))) continue;
                found.append(pid_t(id));
                parents.append(id);
            }
        }
    }
    return found;
}

// Stops the browser and then waits for the helpers it started (renderers, its network
// service), which otherwise go on writing into the profile while it is removed.
void stopWithHelpers(QProcess& browser)
{
    if (browser.state() == QProcess::NotRunning) return;
    const QList<pid_t> helpers = descendantsOf(browser.processId());
    stopChild(browser);
    // A helper that has ended but is not yet reaped (a zombie) writes nothing any more.
    const auto alive = [](pid_t id) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(id));
        if (!stat.open(QIODevice::ReadOnly)) return false;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        return close >= 0 && close + 2 < line.size() && line[close + 2] != 'Z';
    };
    const QDeadlineTimer deadline(5000);
    for (const pid_t helper : helpers) {
        while (alive(helper) && !deadline.hasExpired()) QTest::qWait(20);
        if (alive(helper)) ::kill(helper, SIGKILL);
    }
}

}  // namespace

AccessibleBrowser::AccessibleBrowser(const QList<std::pair<QString, QByteArray>>& pages, Program program,
                                     const QStringList& arguments)
    : extraArguments_(arguments)
{
    error_ = start(pages, program);
    if (error_.isEmpty()) return;
    stopWithHelpers(browser_);
    stopChild(launcher_);
}

AccessibleBrowser::AccessibleBrowser(const QtProgram& program)
{
    error_ = start({}, Program::qtClient, program.path);
    if (error_.isEmpty()) return;
    stopWithHelpers(browser_);
    stopChild(launcher_);
}

QString AccessibleBrowser::start(const QList<std::pair<QString, QByteArray>>& pages, Program program,
                                 const QString& qtProgram)
{
    const bool chromium = program == Program::chromium || program == Program::chromiumWithoutControl;
    const QString executable = program == Program::qtClient ? qtProgram
                               : chromium                   ? QStringLiteral("/usr/bin/chromium")
                                                            : QStringLiteral("/usr/bin/firefox-esr");
    if (!QFileInfo(executable).isExecutable()) {
        if (program == Program::qtClient) return QStringLiteral("the program is not built: ") + executable;
        return chromium ? QStringLiteral("Debian's chromium is not installed (apt-get install chromium)")
                        : QStringLiteral("Debian's firefox-esr is not installed (apt-get install firefox-esr)");
    }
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

    environment_ = environment;
    program_ = program;
    if (program == Program::qtClient) {
        // Qt joins the bus only when asked at start; the tests' own offscreen platform is not
        // the program's.
        environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        environment.insert("QT_QPA_PLATFORM", "xcb");
        browser_.setProcessEnvironment(environment);
        browser_.setStandardErrorFile(QProcess::nullDevice());
        browser_.start(executable, {});
        if (!browser_.waitForStarted()) return QStringLiteral("the program did not start");
        return {};
    }
    executable_ = executable;
    pages_ = pages;
    const std::optional<QStringList> arguments = argumentsFor(profile(), pages);
    if (!arguments) return QStringLiteral("the browser's profile or pages could not be written");
    arguments_ = *arguments;
    return launch(browser_, arguments_) ? QString() : QStringLiteral("the browser did not start");
}

std::optional<QStringList> AccessibleBrowser::argumentsFor(const QString& profile,
                                                           const QList<std::pair<QString, QByteArray>>& pages)
{
    QStringList arguments;
    if (program_ == Program::chromium || program_ == Program::chromiumWithoutControl) {
        arguments = QStringList{"--no-sandbox",
                                "--disable-gpu",
                                "--no-first-run",
                                "--disable-background-networking",
                                "--disable-component-update",
                                "--disable-sync",
                                "--disable-default-apps",
                                "--password-store=basic",
                                "--window-size=1200,800",
                                "--user-data-dir=" + profile};
        // As the desktop entries "Browser control" writes start it: the switch that shows the
        // browser's insides on the bus, which Chromium joins because the bus is on.
        if (program_ == Program::chromium) arguments.append("--force-renderer-accessibility");
    } else {
        // No first-run pages, no updates, no reports, no sessions restored: the pages alone.
        const QByteArray preferences = R"js(user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("browser.aboutwelcome.enabled", false);
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.sessionstore.resume_from_crash", false);
user_pref("browser.tabs.warnOnClose", false);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("app.update.enabled", false);
user_pref("extensions.update.enabled", false);
user_pref("network.captive-portal-service.enabled", false);
user_pref("network.connectivity-service.enabled", false);
)js";
        QDir().mkpath(profile);
        QFile user(profile + QStringLiteral("/user.js"));
        if (!user.open(QIODevice::WriteOnly) || user.write(preferences) != preferences.size()) return std::nullopt;
        arguments =
            QStringList{"--no-remote", "--new-instance", "--width", "1200", "--height", "800", "--profile", profile};
    }
    arguments.append(extraArguments_);
    for (const auto& [name, html] : pages) {
        QFile file(dir_.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(html) != html.size()) return std::nullopt;
        arguments.append(pageUrl(name).toString());
    }
    return arguments;
}

bool AccessibleBrowser::launch(QProcess& process, const QStringList& arguments)
{
    process.setProcessEnvironment(environment_);
    // The browser complains of the system bus and the like it does not find: not the test's.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(executable_, arguments);
    return process.waitForStarted();
}

qint64 AccessibleBrowser::startAnother(const QList<std::pair<QString, QByteArray>>& pages)
{
    if (!isRunning() || program_ == Program::qtClient) return 0;
    const std::optional<QStringList> arguments =
        argumentsFor(dir_.filePath(QStringLiteral("profile-%1").arg(others_.size() + 2)), pages);
    if (!arguments) return 0;
    QProcess& other = others_.emplace_back();
    return launch(other, *arguments) ? other.processId() : 0;
}

bool AccessibleBrowser::restart()
{
    if (!isRunning() || program_ == Program::qtClient) return false;
    const qint64 before = browser_.processId();
    stopWithHelpers(browser_);
    if (program_ == Program::chromiumWithoutControl) program_ = Program::chromium;
    const std::optional<QStringList> arguments = argumentsFor(profile(), pages_);
    if (!arguments) return false;
    arguments_ = *arguments;
    return launch(browser_, arguments_) && browser_.processId() != before;
}

AccessibleBrowser::~AccessibleBrowser()
{
    for (QProcess& other : others_) stopWithHelpers(other);
    stopWithHelpers(browser_);
    stopChild(launcher_);
    if (previousAtspiAddress_) {
        qputenv(kAtspiAddress, *previousAtspiAddress_);
    } else {
        qunsetenv(kAtspiAddress);
    }
}

QUrl AccessibleBrowser::pageUrl(const QString& fileName) const { return QUrl::fromLocalFile(dir_.filePath(fileName)); }
