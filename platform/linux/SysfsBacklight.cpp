#include "platform/Backlight.h"
#include "platform/linux/SysfsBacklight.h"

#include "platform/BacklightFiles.h"
#include "platform/linux/UdevLibrary.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcBacklight, "com.ardwent.halvern.backlight")

namespace {

constexpr auto kSysfsRoot = "/sys/class/backlight";
constexpr auto kLogin1Service = "org.freedesktop.login1";
// logind resolves "auto" to the session of the caller: ours, without a lookup first.
constexpr auto kOwnSessionPath = "/org/freedesktop/login1/session/auto";
constexpr auto kLogin1Session = "org.freedesktop.login1.Session";

// Backlight files hold a number and a newline; anything much longer is not one of them.
constexpr qint64 kMaxFileBytes = 64;

QByteArray readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.read(kMaxFileBytes);
}

}  // namespace

std::unique_ptr<Backlight> Backlight::create() { return std::make_unique<SysfsBacklight>(kSysfsRoot); }

SysfsBacklight::SysfsBacklight(const QString& root, QObject* parent)
    : Backlight(parent)
    , root_(root)
{
    choose();
    watchUdev();
}

SysfsBacklight::SysfsBacklight(const QString& root, const QDBusConnection& system, QObject* parent)
    : SysfsBacklight(root, parent)
{
    system_ = system;
}

SysfsBacklight::~SysfsBacklight()
{
    delete notifier_;
    if (monitor_) libudev().udev_monitor_unref(monitor_);
    if (udev_) libudev().udev_unref(udev_);
}

QDBusConnection SysfsBacklight::systemBus() const { return system_ ? *system_ : QDBusConnection::systemBus(); }

// The best kind of backlight with a usable maximum; by name among equals, so the choice is
// the same on every start.
void SysfsBacklight::choose()
{
    const QDir root(root_);
    std::optional<int> best;
    for (const QString& entry : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const std::optional<int> rank = BacklightFiles::preference(readSmallFile(root.filePath(entry + "/type")));
        if (!rank || (best && *rank >= *best)) continue;
        const std::optional<qint64> max =
            BacklightFiles::readLevel(readSmallFile(root.filePath(entry + "/max_brightness")));
        if (!max || *max == 0) continue;
        best = rank;
        name_ = entry;
        maxBrightness_ = *max;
    }
    if (name_.isEmpty()) {
        qCInfo(lcBacklight) << "no backlight under" << root_;
        return;
    }
    const QDir device(root.filePath(name_));
    brightness_ = BacklightFiles::fraction(readSmallFile(device.filePath("brightness")),
                                           readSmallFile(device.filePath("max_brightness")));
}

void SysfsBacklight::reread()
{
    if (name_.isEmpty()) return;
    const QDir device(QDir(root_).filePath(name_));
    const QByteArray max = readSmallFile(device.filePath("max_brightness"));
    if (const std::optional<qint64> level = BacklightFiles::readLevel(max)) maxBrightness_ = *level;
    const std::optional<double> now = BacklightFiles::fraction(readSmallFile(device.filePath("brightness")), max);
    if (now == brightness_) return;
    brightness_ = now;
    emit brightnessChanged(brightness_);
}

// The kernel announces every brightness change of the device through udev; the files are
// read only then.
void SysfsBacklight::watchUdev()
{
    if (name_.isEmpty()) return;
    udev_ = libudev().newContext();
    if (udev_) monitor_ = libudev().udev_monitor_new_from_netlink(udev_, "udev");
    if (!monitor_ || libudev().udev_monitor_filter_add_match_subsystem_devtype(monitor_, "backlight", nullptr) < 0 ||
        libudev().udev_monitor_enable_receiving(monitor_) < 0) {
        qCInfo(lcBacklight) << "udev does not report backlight changes here; brightness is read once";
        return;
    }
    notifier_ = new QSocketNotifier(libudev().udev_monitor_get_fd(monitor_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SysfsBacklight::udevReady);
}

void SysfsBacklight::udevReady()
{
    udev_device* device = libudev().udev_monitor_receive_device(monitor_);
    if (!device) return;
    const char* action = libudev().udev_device_get_action(device);
    const char* name = libudev().udev_device_get_sysname(device);
    const bool ours = action && name && qstrcmp(action, "change") == 0 && name_ == QString::fromUtf8(name);
    libudev().udev_device_unref(device);
    if (ours) reread();
}

bool SysfsBacklight::canSetBrightness() const { return !name_.isEmpty() && systemBus().isConnected(); }

// Asked of logind under its own name, so only its owner answers; the new level comes back as
// a udev change like any other.
void SysfsBacklight::setBrightness(double brightness)
{
    if (!canSetBrightness() || !std::isfinite(brightness)) return;
    const auto level = static_cast<quint32>(std::lround(std::clamp(brightness, 0.0, 1.0) * maxBrightness_));
    QDBusMessage call =
        QDBusMessage::createMethodCall(kLogin1Service, kOwnSessionPath, kLogin1Session, "SetBrightness");
    call << QStringLiteral("backlight") << name_ << level;
    auto* watcher = new QDBusPendingCallWatcher(systemBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<> reply = *watcher;
        if (reply.isError()) qCInfo(lcBacklight) << "logind did not set the brightness:" << reply.error().message();
    });
}
