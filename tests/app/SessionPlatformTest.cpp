#include "app/SessionPlatform.h"

#include <gtest/gtest.h>

TEST(SessionPlatform, AWaylandSessionRunsTheIslandThroughXWaylandUnlessTheUserChose)
{
    const struct {
        const char* what;
        std::initializer_list<std::pair<const char*, const char*>> variables;
        std::optional<QByteArray> chosen;
    } cases[] = {
        {"Wayland with XWayland", {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}}, "xcb"},
        {"the session type says Wayland", {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":1"}}, "xcb"},
        {"the user's choice stands",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "wayland"}},
         std::nullopt},
        {"an empty choice is a choice too",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", ""}},
         std::nullopt},
        {"no XWayland to run on", {{"WAYLAND_DISPLAY", "wayland-0"}}, std::nullopt},
        {"an X11 session", {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}}, std::nullopt},
        {"nothing at all", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        QProcessEnvironment environment;
        for (const auto& [name, value] : c.variables) environment.insert(name, value);
        EXPECT_EQ(SessionPlatform::chosen(environment), c.chosen) << c.what;
    }
}

// The app's own window surfaces upload plain images; the programs it starts inherit nothing
// of it, and a choice the user made stands.
TEST(SessionPlatform, PlainImageUploadsAreTheAppsOwnUnlessTheUserChose)
{
    qunsetenv("QT_XCB_NO_MITSHM");
    SessionPlatform::choose();
    EXPECT_EQ(qgetenv("QT_XCB_NO_MITSHM"), "1");
    SessionPlatform::keepFromChildren();
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"));

    qputenv("QT_XCB_NO_MITSHM", "0");
    SessionPlatform::choose();
    SessionPlatform::keepFromChildren();
    EXPECT_EQ(qgetenv("QT_XCB_NO_MITSHM"), "0");
    qunsetenv("QT_XCB_NO_MITSHM");
}

TEST(SessionPlatform, OnlyAPlatformThatDrawsNowhereRunsWithoutADisplay)
{
    const struct {
        const char* what;
        std::initializer_list<std::pair<const char*, const char*>> variables;
        bool hasDisplay;
    } cases[] = {
        {"nothing at all", {}, false},
        {"empty names", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, false},
        {"X11 asked for by name", {{"QT_QPA_PLATFORM", "xcb"}}, false},
        {"Wayland asked for by name", {{"QT_QPA_PLATFORM", "wayland-egl"}}, false},
        {"an X display", {{"DISPLAY", ":0"}}, true},
        {"a Wayland display", {{"WAYLAND_DISPLAY", "wayland-0"}}, true},
        {"drawing offscreen", {{"QT_QPA_PLATFORM", "offscreen"}}, true},
    };
    for (const auto& c : cases) {
        QProcessEnvironment environment;
        for (const auto& [name, value] : c.variables) environment.insert(name, value);
        EXPECT_EQ(SessionPlatform::hasDisplay(environment), c.hasDisplay) << c.what;
    }
}
