#include "platform/linux/KWinActiveWindow.h"

#include "platform/SessionType.h"
#include "platform/TypedValue.h"
#include "platform/UserFile.h"
#include "platform/WindowProperties.h"
#include "platform/linux/DBusCalls.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QRegularExpression>
#include <QDBusReply>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <array>
#include <cmath>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcKWinFront, "com.ardwent.halvern.activewindow")

namespace {

const QString kKWin = QStringLiteral("org.kde.KWin");
const QString kScripting = QStringLiteral("org.kde.kwin.Scripting");

// What KWin is asked at start and at the end; it answers from its own thread.
constexpr int kCallTimeoutMs = 2000;
// Names of classes and instances; longer ones are no window's.
constexpr qsizetype kMaxName = 1024;

// The script KWin runs. It follows the active window's title and frame (and so its full
// screen) while it is in front, and lets the previous one go.
constexpr char kScript[] =
    R"js(// Tells the app that loaded this script which window is in front, and what changes of it.
var service = "@SERVICE@";
var path = "/com/ardwent/halvern/FrontWindow";
var face = "com.ardwent.halvern.FrontWindow";
var followed = null;

function frameChanged() {
    if (!followed) return;
    var frame = followed.frameGeometry;
    var screen = workspace.clientArea(KWin.ScreenArea, followed);
    callDBus(service, path, face, "FrameChanged", frame.width, frame.height, screen.width, screen.height);
}
function titleChanged() {
    if (followed) callDBus(service, path, face, "TitleChanged", String(followed.caption));
}
function follow(window) {
    if (followed) {
        try {
            followed.captionChanged.disconnect(titleChanged);
            followed.frameGeometryChanged.disconnect(frameChanged);
            followed.fullScreenChanged.disconnect(frameChanged);
        } catch (gone) {
        }
    }
    followed = window;
    if (!window) {
        callDBus(service, path, face, "Deactivated");
        return;
    }
    callDBus(service, path, face, "Activated", String(window.resourceClass), String(window.resourceName),
             window.pid || 0, String(window.caption), window.windowId || 0);
    window.captionChanged.connect(titleChanged);
    window.frameGeometryChanged.connect(frameChanged);
    window.fullScreenChanged.connect(frameChanged);
    frameChanged();
}
workspace.clientActivated.connect(follow);
workspace.virtualScreenGeometryChanged.connect(frameChanged);
workspace.currentDesktopChanged.connect(function() { callDBus(service, path, face, "DesktopChanged"); });
follow(workspace.activeClient);
)js";

// A number the script's engine sent: an integer or a double.
std::optional<double> number(const QVariant& value)
{
    if (const std::optional<int> whole = dbus::typed<int>(value)) return *whole;
    if (const std::optional<uint> whole = dbus::typed<uint>(value)) return *whole;
    if (const std::optional<qlonglong> whole = dbus::typed<qlonglong>(value)) return double(*whole);
    if (const std::optional<double> real = dbus::typed<double>(value); real && std::isfinite(*real)) return *real;
    return std::nullopt;
}

std::optional<QString> cutTitle(const QVariant& value)
{
    std::optional<QString> text = dbus::typed<QString>(value);
    if (text && text->size() > WindowProperties::kMaxTitleLength) text->truncate(WindowProperties::kMaxTitleLength);
    return text;
}

// `folder` made when missing and only this user's: a folder someone else owns is refused.
std::optional<QString> makePrivate(const QString& folder)
{
    if (std::optional<QString> error = UserFile::makeFolder(folder)) return error;
    struct stat status {};
    const QByteArray path = QFile::encodeName(folder);
    if (::lstat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) {
        return QStringLiteral("%1 is not a folder of this user").arg(folder);
    }
    if ((status.st_mode & 0777) != UserFile::privateFolder && ::chmod(path.constData(), UserFile::privateFolder) != 0) {
        return QStringLiteral("%1 could not be made private").arg(folder);
    }
    return std::nullopt;
}

}  // namespace

const QString KWinActiveWindow::objectPath = QStringLiteral("/com/ardwent/halvern/FrontWindow");

std::unique_ptr<ActiveWindow> ActiveWindow::create()
{
    // KWin is asked for only in a Wayland session: the question is a round trip to the bus, made
    // before the island's first frame.
    if (!isWaylandSession()) return onX11();
    const QDBusConnection bus = QDBusConnection::sessionBus();
    const bool kwin = bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(kKWin).value();
    if (!kwin) return onX11();
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) runtime = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    const QString app = QCoreApplication::applicationName();
    auto window = std::make_unique<KWinActiveWindow>(bus, runtime + u'/' + app, app + QStringLiteral("-front-window"));
    if (!window->isAvailable()) {
        qCInfo(lcKWinFront).noquote() << "The app in front is not followed through KWin:" << window->error();
        return onX11();
    }
    qCInfo(lcKWinFront) << "The app in front is followed through KWin's scripting";
    return window;
}

std::optional<KWinActiveWindow::Front> KWinActiveWindow::front(const QVariantList& arguments)
{
    if (arguments.size() != 5) return std::nullopt;
    const std::optional<QString> wmClass = dbus::typed<QString>(arguments[0]);
    const std::optional<QString> wmInstance = dbus::typed<QString>(arguments[1]);
    const std::optional<double> pid = number(arguments[2]);
    const std::optional<QString> title = cutTitle(arguments[3]);
    const std::optional<double> window = number(arguments[4]);
    if (!wmClass || !wmInstance || !pid || !title || !window) return std::nullopt;
    if (wmClass->size() > kMaxName || wmInstance->size() > kMaxName) return std::nullopt;
    const bool plainPid = *pid >= 0 && *pid <= std::numeric_limits<qint32>::max() && *pid == std::floor(*pid);
    const bool plainWindow =
        *window >= 0 && *window <= std::numeric_limits<std::uint32_t>::max() && *window == std::floor(*window);
    return Front{WindowIdentity{*wmClass, *wmInstance, plainPid ? qint32(*pid) : 0}, *title,
                 plainWindow ? std::uint32_t(*window) : 0};
}

std::optional<QString> KWinActiveWindow::title(const QVariantList& arguments)
{
    if (arguments.size() != 1) return std::nullopt;
    return cutTitle(arguments[0]);
}

std::optional<bool> KWinActiveWindow::fillsItsScreen(const QVariantList& arguments)
{
    if (arguments.size() != 4) return std::nullopt;
    std::array<double, 4> sizes{};
    for (qsizetype i = 0; i < 4; ++i) {
        const std::optional<double> size = number(arguments[i]);
        if (!size || *size < 0) return std::nullopt;
        sizes[i] = *size;
    }
    // A screen of no size is none: nothing fills it.
    if (sizes[2] < 1 || sizes[3] < 1) return false;
    return fillsScreen(QSizeF(sizes[0], sizes[1]), QSizeF(sizes[2], sizes[3]));
}

QByteArray KWinActiveWindow::script(const QString& busName)
{
    return QByteArray(kScript).replace("@SERVICE@", busName.toUtf8());
}

KWinActiveWindow::KWinActiveWindow(QDBusConnection bus, const QString& folder, QString pluginName, QObject* parent)
    : ActiveWindow(parent)
    , bus_(std::move(bus))
    , scriptPath_(folder + QStringLiteral("/front-window.js"))
    , pluginName_(std::move(pluginName))
{
    // The one name written into the script: a unique name is ':' and digits with dots.
    const QString busName = bus_.isConnected() ? bus_.baseService() : QString();
    static const QRegularExpression uniqueName(QStringLiteral("^:[0-9]+\\.[0-9]+$"));
    if (!uniqueName.match(busName).hasMatch()) {
        error_ = QStringLiteral("no session bus");
        return;
    }
    if (std::optional<QString> why = makePrivate(folder)) {
        error_ = *why;
        return;
    }
    if (std::optional<QString> why = UserFile::write(scriptPath_, script(busName))) {
        error_ = *why;
        return;
    }
    registered_ = bus_.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots);
    if (!registered_) {
        error_ = QStringLiteral("%1 is served already on the bus").arg(objectPath);
        QFile::remove(scriptPath_);
        return;
    }
    available_ = true;
    load();
}

KWinActiveWindow::~KWinActiveWindow()
{
    if (registered_) bus_.unregisterObject(objectPath);
    if (!available_) return;
    // KWin would go on calling a name that is gone: the script stops with the app.
    QDBusMessage unload =
        QDBusMessage::createMethodCall(kKWin, QStringLiteral("/Scripting"), kScripting, QStringLiteral("unloadScript"));
    unload << pluginName_;
    unload.setAutoStartService(false);
    bus_.call(unload, QDBus::Block, kCallTimeoutMs);
    QFile::remove(scriptPath_);
}

void KWinActiveWindow::load()
{
    QDBusMessage unload =
        QDBusMessage::createMethodCall(kKWin, QStringLiteral("/Scripting"), kScripting, QStringLiteral("unloadScript"));
    unload << pluginName_;
    dbus::callWithoutStarting(
        bus_, this, unload,
        [this](const QDBusMessage&) {
            QDBusMessage loadScript = QDBusMessage::createMethodCall(kKWin, QStringLiteral("/Scripting"), kScripting,
                                                                     QStringLiteral("loadScript"));
            loadScript << scriptPath_ << pluginName_;
            dbus::callWithoutStarting(
                bus_, this, loadScript,
                [this](const QDBusMessage& reply) {
                    const int id =
                        reply.arguments().size() == 1 ? dbus::typed<int>(reply.arguments()[0]).value_or(-1) : -1;
                    if (reply.type() != QDBusMessage::ReplyMessage || id < 0) {
                        fail(reply.type() == QDBusMessage::ErrorMessage
                                 ? reply.errorMessage()
                                 : QStringLiteral("KWin did not load the script"));
                        return;
                    }
                    const QString kwin = reply.service();
                    QDBusMessage run =
                        QDBusMessage::createMethodCall(kwin, QStringLiteral("/%1").arg(id),
                                                       QStringLiteral("org.kde.kwin.Script"), QStringLiteral("run"));
                    dbus::callWithoutStarting(
                        bus_, this, run,
                        [this, kwin](const QDBusMessage& ran) {
                            if (ran.type() != QDBusMessage::ReplyMessage) {
                                fail(ran.errorMessage());
                                return;
                            }
                            kwin_ = kwin;
                            emit loaded();
                        },
                        kCallTimeoutMs);
                },
                kCallTimeoutMs);
        },
        kCallTimeoutMs);
}

void KWinActiveWindow::fail(const QString& why)
{
    qCWarning(lcKWinFront).noquote() << "KWin runs no script to follow the window in front:" << why;
    emit refused(why);
}

bool KWinActiveWindow::fromKWin(const QDBusMessage& call) const { return !kwin_.isEmpty() && call.service() == kwin_; }

bool KWinActiveWindow::frontWindowCoversAScreen()
{
    // The island itself (or another window of ours) in front hides nothing.
    if (!front_ || front_->identity.processID == QCoreApplication::applicationPid()) return false;
    return fills_;
}

void KWinActiveWindow::Activated(const QDBusMessage& call)
{
    if (!fromKWin(call)) return;
    std::optional<Front> front = KWinActiveWindow::front(call.arguments());
    if (!front) return;
    front_ = std::move(front);
    fills_ = false;  // until its frame is told
    changes_.active = true;
    reportLater();
}

void KWinActiveWindow::Deactivated(const QDBusMessage& call)
{
    if (!fromKWin(call) || !front_) return;
    front_.reset();
    fills_ = false;
    changes_.active = true;
    reportLater();
}

void KWinActiveWindow::TitleChanged(const QDBusMessage& call)
{
    if (!fromKWin(call) || !front_) return;
    const std::optional<QString> title = KWinActiveWindow::title(call.arguments());
    if (!title || *title == front_->title) return;
    front_->title = *title;
    changes_.title = true;
    reportLater();
}

void KWinActiveWindow::FrameChanged(const QDBusMessage& call)
{
    if (!fromKWin(call) || !front_) return;
    const std::optional<bool> fills = fillsItsScreen(call.arguments());
    if (!fills || *fills == fills_) return;
    fills_ = *fills;
    changes_.coverage = true;
    reportLater();
}

void KWinActiveWindow::DesktopChanged(const QDBusMessage& call)
{
    if (!fromKWin(call)) return;
    changes_.desktop = true;
    reportLater();
}

// KWin reports a switch as no window in front and then the new one, with its frame: the
// reports already received are taken together, so that listeners see the new window at once.
void KWinActiveWindow::reportLater()
{
    if (reportPending_) return;
    reportPending_ = true;
    QMetaObject::invokeMethod(this, &KWinActiveWindow::report, Qt::QueuedConnection);
}

void KWinActiveWindow::report()
{
    reportPending_ = false;
    changes_.report(*this);
}
