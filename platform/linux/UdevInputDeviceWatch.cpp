#include "platform/InputDeviceWatch.h"
#include "platform/linux/UdevInputDeviceWatch.h"
#include "platform/linux/UdevLibrary.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSocketNotifier>

#include <optional>

Q_LOGGING_CATEGORY(lcInputDevices, "com.ardwent.halvern.inputdevices")

namespace {

// The attributes of an input device its description needs; the rest of its folder is left unread.
constexpr const char* kAttributes[] = {"name", "id/bustype", "id/vendor", "id/product"};

QString fromLocal(const char* text) { return QString::fromLocal8Bit(text); }

// The record of `device` when it is an input device node that can still be read.
std::optional<InputDeviceRecord> recordOf(udev_device* device, bool readAttributes)
{
    const char* syspath = libudev().udev_device_get_syspath(device);
    const char* sysname = libudev().udev_device_get_sysname(device);
    if (!syspath || !sysname || !UdevInputDeviceWatch::isDeviceNode(fromLocal(sysname))) return std::nullopt;
    InputDeviceRecord record{.syspath = fromLocal(syspath), .properties = {}, .attributes = {}};
    for (udev_list_entry* entry = libudev().udev_device_get_properties_list_entry(device); entry;
         entry = libudev().udev_list_entry_get_next(entry)) {
        const char* name = libudev().udev_list_entry_get_name(entry);
        const char* value = libudev().udev_list_entry_get_value(entry);
        if (name) record.properties[fromLocal(name)] = fromLocal(value ? value : "");
    }
    if (readAttributes) {
        for (const char* attribute : kAttributes) {
            // A device gone between the report and this read simply lacks the value.
            if (const char* value = libudev().udev_device_get_sysattr_value(device, attribute))
                record.attributes[QString::fromLatin1(attribute)] = fromLocal(value);
        }
    }
    return record;
}

}  // namespace

std::unique_ptr<InputDeviceWatch> InputDeviceWatch::create() { return std::make_unique<UdevInputDeviceWatch>(); }

UdevInputDeviceWatch::UdevInputDeviceWatch(QObject* parent)
    : InputDeviceWatch(parent)
{
}

UdevInputDeviceWatch::~UdevInputDeviceWatch() { stop(); }

bool UdevInputDeviceWatch::isDeviceNode(const QString& sysname)
{
    static const QRegularExpression device(QStringLiteral("^input[0-9]+$"));
    return device.match(sysname).hasMatch();
}

bool UdevInputDeviceWatch::start()
{
    if (monitor_) return true;
    // The monitor is listening before the enumeration, so a device attached in between is
    // reported at least once; the owner takes a second report of a device as the same one.
    udev_ = libudev().newContext();
    if (udev_) monitor_ = libudev().udev_monitor_new_from_netlink(udev_, "udev");
    if (!monitor_ || libudev().udev_monitor_filter_add_match_subsystem_devtype(monitor_, "input", nullptr) < 0 ||
        libudev().udev_monitor_enable_receiving(monitor_) < 0) {
        if (!failureLogged_) qCInfo(lcInputDevices) << "udev does not report input devices here; none are announced";
        failureLogged_ = true;
        stop();
        return false;
    }
    notifier_ = new QSocketNotifier(libudev().udev_monitor_get_fd(monitor_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &UdevInputDeviceWatch::receive);
    for (const InputDeviceRecord& device : present()) emit attached(device);
    return true;
}

void UdevInputDeviceWatch::stop()
{
    delete notifier_;
    notifier_ = nullptr;
    if (monitor_) libudev().udev_monitor_unref(monitor_);
    monitor_ = nullptr;
    if (udev_) libudev().udev_unref(udev_);
    udev_ = nullptr;
}

std::vector<InputDeviceRecord> UdevInputDeviceWatch::present()
{
    std::vector<InputDeviceRecord> devices;
    struct udev* context = libudev().newContext();
    if (!context) return devices;
    udev_enumerate* enumerate = libudev().udev_enumerate_new(context);
    if (enumerate && libudev().udev_enumerate_add_match_subsystem(enumerate, "input") >= 0 &&
        libudev().udev_enumerate_scan_devices(enumerate) >= 0) {
        for (udev_list_entry* entry = libudev().udev_enumerate_get_list_entry(enumerate); entry;
             entry = libudev().udev_list_entry_get_next(entry)) {
            const char* syspath = libudev().udev_list_entry_get_name(entry);
            udev_device* device = syspath ? libudev().udev_device_new_from_syspath(context, syspath) : nullptr;
            if (!device) continue;  // gone since the scan
            if (std::optional<InputDeviceRecord> record = recordOf(device, true)) devices.push_back(std::move(*record));
            libudev().udev_device_unref(device);
        }
    }
    if (enumerate) libudev().udev_enumerate_unref(enumerate);
    libudev().udev_unref(context);
    return devices;
}

void UdevInputDeviceWatch::receive()
{
    udev_device* device = monitor_ ? libudev().udev_monitor_receive_device(monitor_) : nullptr;
    if (!device) return;
    const char* action = libudev().udev_device_get_action(device);
    const QByteArray what = action ? QByteArray(action) : QByteArray();
    // A removed device's folder is gone: its properties come with the report, its attributes not.
    if (what == "add") {
        if (std::optional<InputDeviceRecord> record = recordOf(device, true)) emit attached(*record);
    } else if (what == "remove") {
        if (std::optional<InputDeviceRecord> record = recordOf(device, false)) emit removed(record->syspath);
    }
    libudev().udev_device_unref(device);
}
