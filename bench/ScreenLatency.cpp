// How long a cause takes to reach the screen, seen from outside the app: reads a rectangle of
// the X server's screen, sets the cause going (a key pressed and released through XTest, the
// pointer moved onto a point, a click at the pointer, or a program started), then reads the
// rectangle again and again until some pixel differs, and prints the time that took. Run by
// tools/measure.sh on its private display.
//
//   screen_latency X,Y,W,H TIMEOUT_MS key KEYSYM[+KEYSYM...]   (keysym numbers: 0x1008ff13 raises
//                                                   the volume; all are pressed, then all released)
//   screen_latency X,Y,W,H TIMEOUT_MS move PX,PY
//   screen_latency X,Y,W,H TIMEOUT_MS click
//   screen_latency X,Y,W,H TIMEOUT_MS exec PROGRAM [ARGUMENT...]
//
// Prints "ms <milliseconds>" on a change, "timeout" (exit 1) without one; a started program is
// left running, its id printed as "pid <id>".

#include <QCoreApplication>
#include <QProcess>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Area {
    int16_t x = 0, y = 0;
    uint16_t width = 0, height = 0;
};

std::optional<Area> parseArea(const char* text)
{
    int x = 0, y = 0, w = 0, h = 0;
    if (std::sscanf(text, "%d,%d,%d,%d", &x, &y, &w, &h) != 4 || w <= 0 || h <= 0 || w > 8192 || h > 8192)
        return std::nullopt;
    return Area{int16_t(x), int16_t(y), uint16_t(w), uint16_t(h)};
}

std::vector<uint8_t> grab(xcb_connection_t* connection, xcb_window_t root, const Area& area)
{
    const xcb_get_image_cookie_t cookie =
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, area.x, area.y, area.width, area.height, ~0u);
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(xcb_get_image_reply(connection, cookie, nullptr),
                                                                       &std::free);
    if (!reply) return {};
    const uint8_t* data = xcb_get_image_data(reply.get());
    return {data, data + xcb_get_image_data_length(reply.get())};
}

std::optional<xcb_keycode_t> keycodeOf(xcb_connection_t* connection, uint32_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> mapping(
        xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, uint8_t(count)), nullptr),
        &std::free);
    if (!mapping) return std::nullopt;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perCode = mapping->keysyms_per_keycode;
    for (int code = 0; code < count; ++code)
        for (int i = 0; i < perCode; ++i)
            if (syms[code * perCode + i] == keysym) return xcb_keycode_t(setup->min_keycode + code);
    return std::nullopt;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: screen_latency X,Y,W,H TIMEOUT_MS (key KEYSYM | move PX,PY | click | exec PROGRAM...)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4) return usage();
    const std::optional<Area> area = parseArea(argv[1]);
    const int timeoutMs = std::atoi(argv[2]);
    const std::string cause = argv[3];
    if (!area || timeoutMs <= 0) return usage();

    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;

    // The cause, prepared before the first reading so that only sending it lies in between.
    std::function<void()> send;
    if (cause == "key" && argc == 5) {
        std::vector<xcb_keycode_t> codes;
        for (const QString& sym : QString::fromLatin1(argv[4]).split(u'+')) {
            bool ok = false;
            const std::optional<xcb_keycode_t> code = keycodeOf(connection, sym.toUInt(&ok, 0));
            if (!ok || !code) {
                std::fprintf(stderr, "no key has the keysym %s\n", qPrintable(sym));
                return 2;
            }
            codes.push_back(*code);
        }
        send = [&, codes] {
            for (const xcb_keycode_t code : codes)
                xcb_test_fake_input(connection, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            for (const xcb_keycode_t code : codes)
                xcb_test_fake_input(connection, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_flush(connection);
        };
    } else if (cause == "move" && argc == 5) {
        int px = 0, py = 0;
        if (std::sscanf(argv[4], "%d,%d", &px, &py) != 2) return usage();
        send = [&, px, py] {
            xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, int16_t(px), int16_t(py), 0);
            xcb_flush(connection);
        };
    } else if (cause == "click" && argc == 4) {
        send = [&] {
            xcb_test_fake_input(connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_test_fake_input(connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_flush(connection);
        };
    } else if (cause == "exec" && argc >= 5) {
        QStringList arguments;
        for (int i = 5; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
        send = [program = QString::fromLocal8Bit(argv[4]), arguments] {
            // Its output goes nowhere: it must not hold this program's output open.
            QProcess process;
            process.setProgram(program);
            process.setArguments(arguments);
            process.setStandardOutputFile(QProcess::nullDevice());
            process.setStandardErrorFile(QProcess::nullDevice());
            qint64 pid = 0;
            if (!process.startDetached(&pid)) {
                std::fprintf(stderr, "could not start the program\n");
                std::exit(2);
            }
            std::printf("pid %lld\n", static_cast<long long>(pid));
            std::fflush(stdout);
        };
    } else {
        return usage();
    }

    const std::vector<uint8_t> before = grab(connection, root, *area);
    if (before.empty()) {
        std::fprintf(stderr, "could not read the screen\n");
        return 2;
    }
    const Clock::time_point start = Clock::now();
    send();
    while (Clock::now() - start < std::chrono::milliseconds(timeoutMs)) {
        const std::vector<uint8_t> now = grab(connection, root, *area);
        if (!now.empty() && now != before) {
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            std::printf("ms %.2f\n", ms);
            xcb_disconnect(connection);
            return 0;
        }
    }
    std::printf("timeout\n");
    xcb_disconnect(connection);
    return 1;
}
