#pragma once

#include "support/KeyPressRecorder.h"
#include "support/PrivateWindowManager.h"
#include "support/PrivateXServer.h"
#include "support/TestWindowClient.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <optional>

// A fixture for tests on a private display under a real window manager: another program's
// windows come from `client`, and `recorder` records the keys they receive. SetUp skips the
// test where no X server or window manager can start; a subclass's SetUp calls it first and
// returns when it skipped or failed.
class ManagedDesktopTest : public ::testing::Test {
protected:
    void SetUp() override;

    // A window of `wmClass`, process `pid` and `title` that the window manager has taken on
    // (marked WM_STATE), its key presses recorded from the start.
    xcb_window_t openManaged(const QByteArray& wmClass, qint32 pid, const QString& title);
    // Asks the window manager, as a program asks, to bring `window` to the front, and expects it
    // there.
    void bringToFront(xcb_window_t window);
    // Whether `window` becomes the active one within a few seconds.
    bool frontBecomes(xcb_window_t window);

    PrivateXServer server;
    std::optional<PrivateWindowManager> windowManager;
    std::optional<TestWindowClient> client;
    std::optional<KeyPressRecorder> recorder;
};
