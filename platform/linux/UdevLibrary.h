#pragma once

#include <libudev.h>

// libudev, loaded with the first device watch (the input devices', the backlight's), after the
// island's first frame, rather than with the app. Its header gives the types; the functions are
// taken from the library, each under its own name. Without it no device is watched, which each
// watch says once as it finds udev missing.
class UdevLibrary {
public:
    static const UdevLibrary& instance();

    bool isLoaded() const { return loaded_; }
    // A new udev context; none without the library (or when udev refuses one).
    struct udev* newContext() const { return loaded_ ? udev_new() : nullptr; }

    decltype(&::udev_device_get_action) udev_device_get_action = nullptr;
    decltype(&::udev_device_get_properties_list_entry) udev_device_get_properties_list_entry = nullptr;
    decltype(&::udev_device_get_sysattr_value) udev_device_get_sysattr_value = nullptr;
    decltype(&::udev_device_get_sysname) udev_device_get_sysname = nullptr;
    decltype(&::udev_device_get_syspath) udev_device_get_syspath = nullptr;
    decltype(&::udev_device_new_from_syspath) udev_device_new_from_syspath = nullptr;
    decltype(&::udev_device_unref) udev_device_unref = nullptr;
    decltype(&::udev_enumerate_add_match_subsystem) udev_enumerate_add_match_subsystem = nullptr;
    decltype(&::udev_enumerate_get_list_entry) udev_enumerate_get_list_entry = nullptr;
    decltype(&::udev_enumerate_new) udev_enumerate_new = nullptr;
    decltype(&::udev_enumerate_scan_devices) udev_enumerate_scan_devices = nullptr;
    decltype(&::udev_enumerate_unref) udev_enumerate_unref = nullptr;
    decltype(&::udev_list_entry_get_name) udev_list_entry_get_name = nullptr;
    decltype(&::udev_list_entry_get_next) udev_list_entry_get_next = nullptr;
    decltype(&::udev_list_entry_get_value) udev_list_entry_get_value = nullptr;
    decltype(&::udev_monitor_enable_receiving) udev_monitor_enable_receiving = nullptr;
    decltype(&::udev_monitor_filter_add_match_subsystem_devtype) udev_monitor_filter_add_match_subsystem_devtype =
        nullptr;
    decltype(&::udev_monitor_get_fd) udev_monitor_get_fd = nullptr;
    decltype(&::udev_monitor_new_from_netlink) udev_monitor_new_from_netlink = nullptr;
    decltype(&::udev_monitor_receive_device) udev_monitor_receive_device = nullptr;
    decltype(&::udev_monitor_unref) udev_monitor_unref = nullptr;
    decltype(&::udev_new) udev_new = nullptr;
    decltype(&::udev_unref) udev_unref = nullptr;

private:
    UdevLibrary();

    bool loaded_ = false;
};

// The library's functions, as `libudev().udev_new()`; call them only while isLoaded().
inline const UdevLibrary& libudev() { return UdevLibrary::instance(); }
