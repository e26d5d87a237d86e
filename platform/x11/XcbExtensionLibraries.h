#pragma once

#include <xcb/present.h>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

// The client libraries of the X extensions the app uses after its first frame, each loaded with
// its first use rather than with the app. Their headers give the types; the functions and the
// extension's id are taken from the library, each under its own name. A library missing is said
// once and leaves its extension unused, as a server without the extension does.

// Whether the server behind `connection` has the extension `id`.
inline bool hasExtension(xcb_connection_t* connection, xcb_extension_t* id)
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, id);
    return extension && extension->present;
}

// XTEST: keys typed into other programs' windows.
class XcbTestLibrary {
public:
    static const XcbTestLibrary& instance();
    bool isLoaded() const { return loaded_; }
    // Whether the server behind `connection` has the extension; never without the library.
    bool isOn(xcb_connection_t* connection) const { return loaded_ && hasExtension(connection, xcb_test_id); }

    xcb_extension_t* xcb_test_id = nullptr;
    decltype(&::xcb_test_fake_input) xcb_test_fake_input = nullptr;

private:
    XcbTestLibrary();
    bool loaded_ = false;
};

// MIT-SCREEN-SAVER: how long the user has been idle.
class XcbScreenSaverLibrary {
public:
    static const XcbScreenSaverLibrary& instance();
    bool isLoaded() const { return loaded_; }

    decltype(&::xcb_screensaver_query_info) xcb_screensaver_query_info = nullptr;
    decltype(&::xcb_screensaver_query_info_reply) xcb_screensaver_query_info_reply = nullptr;

private:
    XcbScreenSaverLibrary();
    bool loaded_ = false;
};

// Present: film frames shown by the server at their time.
class XcbPresentLibrary {
public:
    static const XcbPresentLibrary& instance();
    bool isLoaded() const { return loaded_; }
    // Whether the server behind `connection` has the extension; never without the library.
    bool isOn(xcb_connection_t* connection) const { return loaded_ && hasExtension(connection, xcb_present_id); }

    xcb_extension_t* xcb_present_id = nullptr;
    decltype(&::xcb_present_query_version) xcb_present_query_version = nullptr;
    decltype(&::xcb_present_query_version_reply) xcb_present_query_version_reply = nullptr;
    decltype(&::xcb_present_pixmap) xcb_present_pixmap = nullptr;
    decltype(&::xcb_present_pixmap_checked) xcb_present_pixmap_checked = nullptr;
    decltype(&::xcb_present_select_input) xcb_present_select_input = nullptr;
    decltype(&::xcb_present_notify_msc) xcb_present_notify_msc = nullptr;

private:
    XcbPresentLibrary();
    bool loaded_ = false;
};

// The libraries' functions, as `xcbTest().xcb_test_fake_input(...)`; call them only while
// isLoaded().
inline const XcbTestLibrary& xcbTest() { return XcbTestLibrary::instance(); }
inline const XcbScreenSaverLibrary& xcbScreenSaver() { return XcbScreenSaverLibrary::instance(); }
inline const XcbPresentLibrary& xcbPresent() { return XcbPresentLibrary::instance(); }
