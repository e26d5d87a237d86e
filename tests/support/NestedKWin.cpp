#include "NestedKWin.h"

#include "ChildProcesses.h"
#include "PrivateSessionBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

const int startTimeoutMs = 20000;

// A window of GTK's on Wayland: shown at once, it prints "shown" once mapped.
const char* const windowProgram = R"py(
import sys
import gi
gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gdk, Gtk
GLib.set_prgname("lumeva-test-window")
window = Gtk.Window(title=sys.argv[1])
window.set_default_size(400, 300)
if len(sys.argv) > 2 and sys.argv[2] == "fullscreen":
    window.fullscreen()
if not type(Gdk.Display.get_default()).__name__.startswith("GdkWayland"):
    sys.exit("not a Wayland client")
window.connect("map-event", lambda *_: print("shown", flush=True))
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
)py";

}  // namespace

NestedKWin::NestedKWin(const QByteArray& hostDisplay, const PrivateSessionBus& bus)
    : bus_(bus)
{
    const QString installed = QStringLiteral("/usr/bin/kwin_wayland");
    if (!QFileInfo(installed).exists()) {
        missing_ = true;
        error_ = installed + QStringLiteral(" is not installed");
        return;
    }
    if (!QFileInfo::exists(QStringLiteral("/usr/lib/python3/dist-packages/gi"))) {
        missing_ = true;
        error_ = QStringLiteral("python3-gi is not installed");
        return;
    }
    if (!home_.isValid()) {
        error_ = QStringLiteral("no temporary folder: %1").arg(home_.errorString());
        return;
    }
    const QDir home(home_.path());
    for (const char* folder : {"data", "config", "cache", "runtime"}) home.mkpath(folder);
    QFile::setPermissions(home.filePath("runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A copy: the installed program carries a file capability that a container may refuse.
    const QString program = home.filePath("kwin_wayland");
    if (!QFile::copy(installed, program)) {
        error_ = QStringLiteral("could not copy %1").arg(installed);
        return;
    }
    environment_ = QProcessEnvironment::systemEnvironment();
    environment_.insert("DBUS_SESSION_BUS_ADDRESS", bus_.address());
    environment_.insert("HOME", home.path());
    environment_.insert("XDG_DATA_HOME", home.filePath("data"));
    environment_.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment_.insert("XDG_CACHE_HOME", home.filePath("cache"));
    environment_.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
    environment_.insert("XDG_SESSION_TYPE", "wayland");
    environment_.insert("XDG_CURRENT_DESKTOP", "KDE");
    environment_.insert("DISPLAY", QString::fromLatin1(hostDisplay));
    environment_.remove("WAYLAND_DISPLAY");
    environment_.remove("QT_QPA_PLATFORM");
    kwin_.setProcessEnvironment(environment_);
    kwin_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    kwin_.setStandardOutputFile(QProcess::nullDevice());
    endWithThisProcess(kwin_);
    kwin_.start(program, {"--x11-display", QString::fromLatin1(hostDisplay), "--width", QString::number(kWidth),
                          "--height", QString::number(kHeight), "--socket", "wayland-test", "--no-lockscreen"});
    if (!kwin_.waitForStarted(startTimeoutMs)) {
        error_ = "kwin_wayland did not start: " + kwin_.errorString();
        return;
    }
    for (const char* service : {"org.kde.KWin", "org.kde.kglobalaccel"}) {
        if (!bus_.waitForServiceOnBus(QLatin1String(service), startTimeoutMs)) {
            error_ = QStringLiteral("kwin_wayland did not offer %1 on the bus").arg(QLatin1String(service));
            stopChild(kwin_);
            return;
        }
    }
    // KWin takes its name on the bus before it serves its scripting.
    if (!waitForScripting(startTimeoutMs)) {
        error_ = QStringLiteral("kwin_wayland did not serve its scripting");
        stopChild(kwin_);
        return;
    }
    environment_.insert("WAYLAND_DISPLAY", "wayland-test");
    environment_.insert("GDK_BACKEND", "wayland");
    environment_.remove("DISPLAY");
}

NestedKWin::~NestedKWin()
{
    for (QProcess& window : windows_) stopChild(window);
    stopChild(kwin_);
    QDBusConnection::disconnectFromBus(QStringLiteral("lumeva-nested-kwin"));
}

std::optional<QString> NestedKWin::openWindow(const QString& title, bool fullScreen)
{
    if (!isRunning()) return error_;
    QProcess& window = windows_.emplace_back();
    window.setProcessEnvironment(environment_);
    endWithThisProcess(window);
    window.start(QStringLiteral("/usr/bin/python3"),
                 {"-c", QLatin1String(windowProgram), title, fullScreen ? "fullscreen" : "window"});
    if (!window.waitForStarted(startTimeoutMs)) return "python3 did not start: " + window.errorString();
    const QDeadlineTimer deadline(startTimeoutMs);
    while (!window.canReadLine()) {
        if (deadline.hasExpired() || !window.waitForReadyRead(int(deadline.remainingTime()))) {
            return QStringLiteral("the window did not show: ") + QString::fromLocal8Bit(window.readAllStandardError());
        }
    }
    return std::nullopt;
}

qint64 NestedKWin::windowProcess() const { return windows_.empty() ? 0 : windows_.back().processId(); }

bool NestedKWin::waitForScripting(int timeoutMs) const
{
    QDBusConnection bus = QDBusConnection::connectToBus(bus_.address(), QStringLiteral("lumeva-nested-kwin"));
    QDBusMessage ask =
        QDBusMessage::createMethodCall("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "isScriptLoaded");
    ask << QStringLiteral("none");
    const QDeadlineTimer deadline(timeoutMs);
    while (bus.call(ask, QDBus::Block, 2000).type() != QDBusMessage::ReplyMessage) {
        if (deadline.hasExpired()) return false;
        QTest::qWait(100);
    }
    return true;
}
