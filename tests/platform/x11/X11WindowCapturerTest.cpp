#include "platform/x11/X11WindowCapturer.h"

#include "platform/x11/X11Connection.h"
#include "support/PrivateXServer.h"
#include "support/TestWindowClient.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

class X11WindowCapturerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.isRunning()) GTEST_SKIP() << "no private X server: " << server.error().toStdString();
        client.emplace(server.displayName());
        painter.emplace(server.displayName());
        ASSERT_TRUE(client->isOpen() && painter->isOpen());
        capturer.emplace(server.displayName());
        ASSERT_TRUE(capturer->isAvailable());
    }

    // Another program's window filled with one colour (24-bit RGB).
    xcb_window_t paintedWindow(const TestWindowClient::Window& window, std::uint32_t rgb)
    {
        const xcb_window_t id = client->create(window);
        xcb_change_window_attributes(painter->get(), id, XCB_CW_BACK_PIXEL, &rgb);
        xcb_clear_area(painter->get(), 0, id, 0, 0, 0, 0);
        painter->sync();
        return id;
    }

    std::optional<QList<CapturableWindow>> listed()
    {
        std::optional<QList<CapturableWindow>> windows;
        bool answered = false;
        capturer->windows(&context, [&](std::optional<QList<CapturableWindow>> w) {
            windows = std::move(w);
            answered = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 10000));
        return windows;
    }

    std::optional<QImage> picture(std::uint32_t window, QSize size)
    {
        std::optional<QImage> image;
        bool answered = false;
        capturer->capture(window, size, &context, [&](std::optional<QImage> i) {
            image = std::move(i);
            answered = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 10000));
        return image;
    }

    PrivateXServer server;
    std::optional<TestWindowClient> client;
    std::optional<X11Connection> painter;
    std::optional<X11WindowCapturer> capturer;
    QObject context;
};

}  // namespace

TEST_F(X11WindowCapturerTest, ListsTheClientsWithProcessPlaceAndVisibility)
{
    const xcb_window_t browser =
        paintedWindow({.wmClass = "Chromium", .pid = 4242, .geometry = QRect(40, 60, 640, 400)}, 0xd02020);
    const xcb_window_t other = client->create({.wmClass = "Gedit", .geometry = QRect(0, 0, 320, 200)});
    client->create({.wmClass = "Unlisted", .pid = 4242});
    client->setClientList({browser, other, 0x7fffff});  // the last one is gone
    const std::optional<QList<CapturableWindow>> windows = listed();
    ASSERT_TRUE(windows);
    ASSERT_EQ(windows->size(), 2);
    EXPECT_EQ(windows->at(0), (CapturableWindow{browser, 4242, true, QRectF(40, 60, 640, 400)}));
    EXPECT_EQ(windows->at(1).processID, 0);
}

TEST_F(X11WindowCapturerTest, TakesAWindowsOwnContentsAtTheSizeAsked)
{
    const xcb_window_t red =
        paintedWindow({.wmClass = "Chromium", .pid = 4242, .geometry = QRect(40, 60, 640, 400)}, 0xd02020);
    // Another window beside it: only the window asked for is taken.
    paintedWindow({.wmClass = "Gedit", .geometry = QRect(680, 60, 640, 400)}, 0x2020d0);
    const std::optional<QImage> image = picture(red, QSize(320, 200));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(320, 200));
    EXPECT_EQ(QColor(image->pixel(0, 0)), QColor(0xd0, 0x20, 0x20));
    EXPECT_EQ(QColor(image->pixel(319, 199)), QColor(0xd0, 0x20, 0x20));

    EXPECT_FALSE(picture(0x7fffff, QSize(320, 200))) << "a window that is gone";
    EXPECT_FALSE(picture(red, QSize(0, 200)));
    EXPECT_FALSE(picture(red, QSize(320, X11WindowCapturer::kMaxSide + 1)));
}

TEST(X11WindowCapturerPixels, ReadsOnlyTheLayoutItKnows)
{
    const std::uint8_t pixels[] = {0x10, 0x20, 0x30, 0x00, 0x40, 0x50, 0x60, 0x00};
    using Format = X11WindowCapturer::PixelFormat;
    const Format rgb{24, 32, true, 0xff0000, 0xff00, 0xff};
    const std::optional<QImage> image = X11WindowCapturer::imageFrom(rgb, 2, 1, pixels, sizeof pixels);
    ASSERT_TRUE(image);
    EXPECT_EQ(QColor(image->pixel(1, 0)), QColor(0x60, 0x50, 0x40));

    const struct {
        const char* what;
        Format format;
        int width, height;
        qsizetype length;
    } refused[] = {
        {"fewer bytes than the rows need", rgb, 2, 2, sizeof pixels},
        {"most significant byte first", {24, 32, false, 0xff0000, 0xff00, 0xff}, 2, 1, sizeof pixels},
        {"16 bits a pixel", {16, 16, true, 0xf800, 0x7e0, 0x1f}, 2, 1, sizeof pixels},
        {"blue and red swapped", {24, 32, true, 0xff, 0xff00, 0xff0000}, 2, 1, sizeof pixels},
        {"no pixels", rgb, 0, 1, sizeof pixels},
        {"more pixels than ever taken", rgb, 1 << 14, 1 << 14, sizeof pixels},
    };
    for (const auto& [what, format, width, height, length] : refused)
        EXPECT_FALSE(X11WindowCapturer::imageFrom(format, width, height, pixels, length)) << what;
}
