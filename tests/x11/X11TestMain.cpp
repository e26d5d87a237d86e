#include "x11/IslandOnX11.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstring>
#include <memory>

namespace {

std::unique_ptr<PrivateXServer> server;

bool listingTests(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) return true;
    }
    return false;
}

}  // namespace

PrivateXServer* IslandOnX11::xServer() { return server && server->isRunning() ? server.get() : nullptr; }
QString IslandOnX11::xServerError() { return server ? server->error() : QStringLiteral("not started"); }

// These tests drive the island as a user would, on an X server of their own: Qt itself runs on
// it, so the server starts before the application object.
int main(int argc, char** argv)
{
    if (!listingTests(argc, argv)) server = std::make_unique<PrivateXServer>();
    if (server && server->isRunning()) {
        qputenv("DISPLAY", server->displayName());
        qputenv("QT_QPA_PLATFORM", "xcb");
        qunsetenv("WAYLAND_DISPLAY");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    server.reset();
    return result;
}
