#include "support/FakeMprisPlayer.h"
#include "support/PrivatePulseAudio.h"
#include "support/PrivateSessionBus.h"
#include "support/PrivateXServer.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The test's own connection to the private display, standing in for the window manager: the
// program's windows wait for it to map them.
class HoldingWindowManager {
public:
    explicit HoldingWindowManager(const QByteArray& display)
        : connection_(xcb_connect(display.constData(), nullptr))
    {
        if (xcb_connection_has_error(connection_)) return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const std::uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
        Reply<xcb_generic_error_t> refused(
            xcb_request_check(connection_,
                              xcb_change_window_attributes_checked(connection_, root_, XCB_CW_EVENT_MASK, &redirect)),
            &std::free);
        Reply<xcb_res_query_version_reply_t> resources(
            xcb_res_query_version_reply(connection_, xcb_res_query_version(connection_, 1, 2), nullptr), &std::free);
        ready_ = !refused && resources;
    }
    ~HoldingWindowManager() { xcb_disconnect(connection_); }

    bool isReady() const { return ready_; }

    // The first window a client asks to have mapped within `timeoutMs`; it stays unmapped.
    std::optional<xcb_window_t> waitForMapRequest(int timeoutMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            while (xcb_generic_event_t* raw = xcb_poll_for_event(connection_)) {
                const Reply<xcb_generic_event_t> event(raw, &std::free);
                if ((event->response_type & 0x7f) == XCB_MAP_REQUEST)
                    return reinterpret_cast<const xcb_map_request_event_t*>(event.get())->window;
            }
            QTest::qWait(5);
        }
        return std::nullopt;
    }

    void map(xcb_window_t window)
    {
        xcb_map_window(connection_, window);
        xcb_flush(connection_);
    }

    // The connections the process `pid` holds to the display, as the server counts them.
    int connectionsOf(qint64 pid)
    {
        const xcb_res_client_id_spec_t every{0, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        const Reply<xcb_res_query_client_ids_reply_t> ids(
            xcb_res_query_client_ids_reply(connection_, xcb_res_query_client_ids(connection_, 1, &every), nullptr),
            &std::free);
        if (!ids) return -1;
        int count = 0;
        for (auto id = xcb_res_query_client_ids_ids_iterator(ids.get()); id.rem > 0;
             xcb_res_client_id_value_next(&id)) {
            if (xcb_res_client_id_value_value_length(id.data) == 1 && *xcb_res_client_id_value_value(id.data) == pid)
                ++count;
        }
        return count;
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    bool ready_ = false;
};

// The program's environment: the private display and bus, and a home of the bus's own.
QProcessEnvironment programEnvironment(const PrivateXServer& server, const PrivateSessionBus& bus)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QDir home(bus.homePath());
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server.displayName()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

// Starts the program in `environment` (programEnvironment's, on the private display and bus), its
// errors shown with the test's unless the test reads them.
void startProgram(QProcess& program, const QProcessEnvironment& environment,
                  QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel)
{
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(channels);
    program.start(QStringLiteral(LUMEVA_PROGRAM), {});
}

// Whether the process `pid` has a file of `name` mapped.
bool maps(qint64 pid, const QByteArray& name)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

}  // namespace

// Until the island's first frame is on the screen, the program talks to the display over Qt's
// connection alone: each watch of its own connects when it is first used, after that frame. Nor
// has it loaded the sound server's client library, Qt Multimedia, udev or the client libraries of
// the X extensions its watches and typing use by then. The island's window is held unmapped, so
// the program waits for its first frame (a second at most), and is stopped while the server counts
// its connections.
TEST(ProgramOnX11, NoConnectionButQtsIsOpenBeforeTheFirstFrame)
{
    PrivateXServer server;
    if (!server.isRunning()) GTEST_SKIP() << "no private X server: " << server.error().toStdString();
    PrivateSessionBus bus(PrivateSessionBus::Home::temporary);
    ASSERT_TRUE(bus.isRunning()) << bus.error().toStdString();
    HoldingWindowManager windowManager(server.displayName());
    ASSERT_TRUE(windowManager.isReady()) << "the display takes no window manager, or lacks X-Resource";

    QProcess program;
    startProgram(program, programEnvironment(server, bus));
    ASSERT_TRUE(program.waitForStarted(10000));
    const qint64 pid = program.processId();

    const std::optional<xcb_window_t> island = windowManager.waitForMapRequest(20000);
    ASSERT_TRUE(island.has_value()) << "the program showed no window";
    ::kill(pid_t(pid), SIGSTOP);
    const int beforeFrame = windowManager.connectionsOf(pid);
    // What the watches and players load when they are first used.
    const QByteArray laterLibraries[] = {"libpulse.so",     "libQt6Multimedia.so", "libudev.so",
                                         "libxcb-xtest.so", "libxcb-present.so",   "libxcb-screensaver.so"};
    QByteArrayList mappedBeforeFrame;
    for (const QByteArray& library : laterLibraries) {
        if (maps(pid, library)) mappedBeforeFrame.append(library);
    }
    ::kill(pid_t(pid), SIGCONT);
    EXPECT_EQ(beforeFrame, 1);
    EXPECT_TRUE(mappedBeforeFrame.isEmpty())
        << "loaded before the first frame: " << mappedBeforeFrame.join(", ").toStdString();

    // Mapped, the island paints its first frame, and the watches connect as they are used.
    windowManager.map(*island);
    EXPECT_TRUE(QTest::qWaitFor([&] { return windowManager.connectionsOf(pid) > 1; }, 20000))
        << "the server's count sees the program's own connections";

    program.terminate();
    if (!program.waitForFinished(10000)) program.kill();
}

// Beside a paused player the program rests without the TLS libraries: a paused track's cover,
// which the resting island doesn't show, is not looked up on the web. Once the track plays, its
// cover is, and the libraries load. The paused track is given well past the lookup's delay.
TEST(ProgramOnX11, RestsBesideAPausedPlayerWithoutTheTlsLibraries)
{
    PrivateXServer server;
    if (!server.isRunning()) GTEST_SKIP() << "no private X server: " << server.error().toStdString();
    PrivateSessionBus bus(PrivateSessionBus::Home::temporary);
    ASSERT_TRUE(bus.isRunning()) << bus.error().toStdString();
    FakeMprisPlayer player(bus.address(), QStringLiteral("rest"));
    player.play(QStringLiteral("Song"), QStringLiteral("Artist"), QStringLiteral("Paused"));
    player.appear();

    QProcess program;
    startProgram(program, programEnvironment(server, bus));
    ASSERT_TRUE(program.waitForStarted(10000));
    const qint64 pid = program.processId();

    ASSERT_TRUE(QTest::qWaitFor([&] { return player.getAlls > 0; }, 20000)) << "the program read the player";
    QTest::qWait(1500);
    EXPECT_TRUE(maps(pid, "libQt6Network.so"));
    EXPECT_FALSE(maps(pid, "libcrypto.so")) << "the TLS libraries loaded for a paused track";

    player.play(QStringLiteral("Song"), QStringLiteral("Artist"), QStringLiteral("Playing"));
    player.announce(QStringLiteral("PlaybackStatus"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return maps(pid, "libcrypto.so"); }, 20000))
        << "a playing track's cover is looked up on the web";

    program.terminate();
    if (!program.waitForFinished(10000)) program.kill();
}

// Beside a sound server, the program at rest follows its default output, though it starts
// following only after the island's first frame: a volume another program sets shows the volume
// peek, which the telemetry's report line stands for. Nothing has played a sound, so Qt
// Multimedia is not mapped.
TEST(ProgramOnX11, AtRestShowsAVolumeAnotherProgramSets)
{
    PrivatePulseAudio pulse;
    if (!pulse.isRunning()) GTEST_SKIP() << "no PulseAudio server: " << pulse.error().toStdString();
    PrivateXServer server;
    if (!server.isRunning()) GTEST_SKIP() << "no private X server: " << server.error().toStdString();
    PrivateSessionBus bus(PrivateSessionBus::Home::temporary);
    ASSERT_TRUE(bus.isRunning()) << bus.error().toStdString();

    QProcess program;
    // The private server's address, which making it put in this process's environment.
    startProgram(program, programEnvironment(server, bus), QProcess::SeparateChannels);
    ASSERT_TRUE(program.waitForStarted(10000));
    const qint64 pid = program.processId();
    QByteArray said;
    const auto hears = [&](const QByteArray& line, int timeoutMs) {
        return QTest::qWaitFor(
            [&] {
                said += program.readAllStandardError();
                return said.contains(line);
            },
            timeoutMs);
    };
    ASSERT_TRUE(hears("Connected to the sound server", 20000)) << said.constData();
    // Past the quiet start of the telemetry, which reports nothing in its first seconds.
    QTest::qWait(3000);

    ASSERT_TRUE(pulse.pactl({"set-sink-volume", "@DEFAULT_SINK@", "30%"}));
    EXPECT_TRUE(hears("audio Test output 30%", 10000)) << said.constData();
    EXPECT_FALSE(maps(pid, "libQt6Multimedia.so"));

    program.terminate();
    if (!program.waitForFinished(10000)) program.kill();
}

// Whether the process `pid` holds memory that is writable and executable: the machine code a
// regular expression engine compiles its expressions into.
bool holdsCompiledCode(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(" rwxp ");
}

// The program's start reads nothing with a regular expression: one matched at start would
// compile the expression engine's machine code (and bring its compiler's pages) into every
// launch, to stay for the program's life. The local zone's name is read as the system gives it.
TEST(ProgramOnX11, StartsWithoutCompilingARegularExpression)
{
    PrivateXServer server;
    if (!server.isRunning()) GTEST_SKIP() << "no private X server: " << server.error().toStdString();
    PrivateSessionBus bus(PrivateSessionBus::Home::temporary);
    ASSERT_TRUE(bus.isRunning()) << bus.error().toStdString();
    HoldingWindowManager windowManager(server.displayName());
    ASSERT_TRUE(windowManager.isReady()) << "the display takes no window manager, or lacks X-Resource";

    QProcess program;
    QProcessEnvironment environment = programEnvironment(server, bus);
    environment.remove(QStringLiteral("TZ"));  // the zone is then read from the system's files
    startProgram(program, environment);
    ASSERT_TRUE(program.waitForStarted(10000));
    const qint64 pid = program.processId();

    const std::optional<xcb_window_t> island = windowManager.waitForMapRequest(20000);
    ASSERT_TRUE(island.has_value()) << "the program showed no window";
    windowManager.map(*island);
    ASSERT_TRUE(QTest::qWaitFor([&] { return windowManager.connectionsOf(pid) > 1; }, 20000))
        << "the program went on past its first frame";
    // What the start hands to workers is done by then.
    QTest::qWait(2000);
    EXPECT_FALSE(holdsCompiledCode(pid));

    program.terminate();
    if (!program.waitForFinished(10000)) program.kill();
}

// Beside the desktop's calendar server, whose Personal calendar holds a meeting ten minutes
// ahead, the program reads the meeting through the server and rests without the server's client
// libraries, the mail library under them or libical: the server is spoken to over the bus, and
// the events' repeats are expanded by the calendar reader. Nor does it rest with the libraries
// of what runs only on demand: the browsers' places databases (SQLite), an update's unpacking,
// the share link's QR code, the secret store and the players of the sound cues and device clips
// (Qt Multimedia).
TEST(ProgramOnEds, RestsBesideAMeetingNearWithoutTheLibrariesItLoadsOnDemand)
{
    PrivateXServer server;
    if (!server.isRunning()) GTEST_SKIP() << "no private X server: " << server.error().toStdString();
    PrivateSessionBus bus(PrivateSessionBus::Home::temporary);
    ASSERT_TRUE(bus.isRunning()) << bus.error().toStdString();
    const QDir home(bus.homePath());
    ASSERT_TRUE(home.mkpath(QStringLiteral("data/evolution/calendar/system")));
    QFile personal(home.filePath(QStringLiteral("data/evolution/calendar/system/calendar.ics")));
    ASSERT_TRUE(personal.open(QIODevice::WriteOnly));
    const auto stamp = [](const QDateTime& time) { return time.toUTC().toString("yyyyMMdd'T'HHmmss'Z'").toLatin1(); };
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(600);
    personal.write(
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Lumeva tests//EN\r\nBEGIN:VEVENT\r\nUID:review\r\n"
        "DTSTAMP:" +
        stamp(start) + "\r\nSUMMARY:Design review\r\nDTSTART:" + stamp(start) + "\r\nDTEND:" +
        stamp(start.addSecs(1800)) + "\r\nATTENDEE:mailto:ann@example.com\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    personal.close();
    if (const auto failure = bus.startEvolutionDataServer())
        GTEST_SKIP() << "no calendar server to test against: " << failure->toStdString();

    QProcess program;
    QProcessEnvironment environment = programEnvironment(server, bus);
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("com.ardwent.halvern.calendarserver.debug=true"));
    startProgram(program, environment, QProcess::SeparateChannels);
    ASSERT_TRUE(program.waitForStarted(10000));
    const qint64 pid = program.processId();

    QByteArray said;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            said += program.readAllStandardError();
            return said.contains("Read 1 events of \"system-calendar\"");
        },
        30'000))
        << "the meeting was read through the server: " << said.constData();
    for (const char* library : {"libecal-2.0.so", "libedataserver-1.2.so", "libical.so", "libcamel-1.2.so",
                                "libsqlite3.so", "libarchive.so", "libqrencode.so", "libsecret-1.so", "libgio-2.0.so",
                                "libgobject-2.0.so", "libatspi.so", "libQt6Multimedia.so"})
        EXPECT_FALSE(maps(pid, library)) << library;

    program.terminate();
    if (!program.waitForFinished(10000)) program.kill();
}
