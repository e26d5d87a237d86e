#include "platform/x11/XcbExtensionLibraries.h"

#include "platform/LoadedLibrary.h"

Q_LOGGING_CATEGORY(lcXcbExtensions, "com.ardwent.halvern.x11extensions")

const XcbTestLibrary& XcbTestLibrary::instance()
{
    static const XcbTestLibrary library;
    return library;
}

XcbTestLibrary::XcbTestLibrary()
{
    LoadedLibrary xtest(QStringLiteral("xcb-xtest"), 0, lcXcbExtensions(),
                        "The X test extension's library (libxcb-xtest)");
    loaded_ = xtest.take(xcb_test_id, "xcb_test_id") && xtest.take(xcb_test_fake_input, "xcb_test_fake_input");
}

const XcbScreenSaverLibrary& XcbScreenSaverLibrary::instance()
{
    static const XcbScreenSaverLibrary library;
    return library;
}

XcbScreenSaverLibrary::XcbScreenSaverLibrary()
{
    LoadedLibrary saver(QStringLiteral("xcb-screensaver"), 0, lcXcbExtensions(),
                        "The X screen saver extension's library (libxcb-screensaver)");
    loaded_ = saver.take(xcb_screensaver_query_info, "xcb_screensaver_query_info") &&
              saver.take(xcb_screensaver_query_info_reply, "xcb_screensaver_query_info_reply");
}

const XcbPresentLibrary& XcbPresentLibrary::instance()
{
    static const XcbPresentLibrary library;
    return library;
}

XcbPresentLibrary::XcbPresentLibrary()
{
    LoadedLibrary present(QStringLiteral("xcb-present"), 0, lcXcbExtensions(),
                          "The X present extension's library (libxcb-present)");
    const auto take = [&present](auto& symbol, const char* name) { return present.take(symbol, name); };
    loaded_ = take(xcb_present_id, "xcb_present_id") && take(xcb_present_query_version, "xcb_present_query_version") &&
              take(xcb_present_query_version_reply, "xcb_present_query_version_reply") &&
              take(xcb_present_pixmap, "xcb_present_pixmap") &&
              take(xcb_present_pixmap_checked, "xcb_present_pixmap_checked") &&
              take(xcb_present_select_input, "xcb_present_select_input") &&
              take(xcb_present_notify_msc, "xcb_present_notify_msc");
}
