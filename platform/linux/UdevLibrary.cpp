#include "platform/linux/UdevLibrary.h"

#include "platform/LoadedLibrary.h"

Q_LOGGING_CATEGORY(lcUdev, "com.ardwent.halvern.udev")

const UdevLibrary& UdevLibrary::instance()
{
    static const UdevLibrary library;
    return library;
}

UdevLibrary::UdevLibrary()
{
    LoadedLibrary udev(QStringLiteral("udev"), 1, lcUdev(), "The device manager's library (libudev)");
    if (!udev.isOpen()) return;
    const auto take = [&udev](auto& function, const char* name) { return udev.take(function, name); };
    loaded_ =
        take(udev_device_get_action, "udev_device_get_action") &&
        take(udev_device_get_properties_list_entry, "udev_device_get_properties_list_entry") &&
        take(udev_device_get_sysattr_value, "udev_device_get_sysattr_value") &&
        take(udev_device_get_sysname, "udev_device_get_sysname") &&
        take(udev_device_get_syspath, "udev_device_get_syspath") &&
        take(udev_device_new_from_syspath, "udev_device_new_from_syspath") &&
        take(udev_device_unref, "udev_device_unref") &&
        take(udev_enumerate_add_match_subsystem, "udev_enumerate_add_match_subsystem") &&
        take(udev_enumerate_get_list_entry, "udev_enumerate_get_list_entry") &&
        take(udev_enumerate_new, "udev_enumerate_new") &&
        take(udev_enumerate_scan_devices, "udev_enumerate_scan_devices") &&
        take(udev_enumerate_unref, "udev_enumerate_unref") &&
        take(udev_list_entry_get_name, "udev_list_entry_get_name") &&
        take(udev_list_entry_get_next, "udev_list_entry_get_next") &&
        take(udev_list_entry_get_value, "udev_list_entry_get_value") &&
        take(udev_monitor_enable_receiving, "udev_monitor_enable_receiving") &&
        take(udev_monitor_filter_add_match_subsystem_devtype, "udev_monitor_filter_add_match_subsystem_devtype") &&
        take(udev_monitor_get_fd, "udev_monitor_get_fd") &&
        take(udev_monitor_new_from_netlink, "udev_monitor_new_from_netlink") &&
        take(udev_monitor_receive_device, "udev_monitor_receive_device") &&
        take(udev_monitor_unref, "udev_monitor_unref") && take(udev_new, "udev_new") && take(udev_unref, "udev_unref");
}
