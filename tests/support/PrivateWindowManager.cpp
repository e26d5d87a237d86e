#include "PrivateWindowManager.h"

#include "platform/x11/X11Connection.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QTest>

#include <csignal>

PrivateWindowManager::PrivateWindowManager(const QByteArray& displayName)
    : displayName_(displayName)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(displayName));
    openbox_.setProcessEnvironment(environment);
    openbox_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!openbox_.waitForStarted(5000)) {
        error_ = QStringLiteral("openbox did not start (is it installed?)");
        return;
    }
    // Ready once it takes on the windows it is asked to map. A window mapped before it selected
    // the root's redirection shows without it, and one it redirects while still starting up may
    // stay unmapped: a probe window is mapped afresh until one shows marked WM_STATE, the mark a
    // window manager puts on the windows it manages.
    X11Connection connection(displayName);
    xcb_connection_t* c = connection.get();
    const xcb_atom_t wmState = connection.atom("WM_STATE");
    const QDeadlineTimer deadline(15000);
    bool ready = false;
    while (!ready && !deadline.hasExpired()) {
        const xcb_window_t probe = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, connection.root(), 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(c, probe);
        connection.sync();
        ready = QTest::qWaitFor(
            [&] {
                const auto attributes = X11Connection::reply(
                    xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, probe), nullptr));
                return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                       connection.readProperty(probe, wmState, 4).has_value();
            },
            1000);
        xcb_destroy_window(c, probe);
        connection.sync();
    }
    if (!ready) error_ = QStringLiteral("openbox did not start up");
}

PrivateWindowManager::~PrivateWindowManager()
{
    resume();  // a stopped process would keep the request to end waiting
    openbox_.terminate();
    openbox_.waitForFinished(5000);
}

void PrivateWindowManager::pause()
{
    if (openbox_.state() == QProcess::Running) ::kill(pid_t(openbox_.processId()), SIGSTOP);
}

void PrivateWindowManager::resume()
{
    if (openbox_.state() == QProcess::Running) ::kill(pid_t(openbox_.processId()), SIGCONT);
}

bool PrivateWindowManager::settle()
{
    // Qt's requests leave first: its windows' own asks come before the window manager's answer.
    QGuiApplication::sync();
    X11Connection connection(displayName_);
    xcb_connection_t* c = connection.get();
    const xcb_atom_t extents = connection.atom("_NET_FRAME_EXTENTS");
    for (int round = 0; round < 2; ++round) {
        const xcb_window_t probe = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, connection.root(), 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = probe;
        message.type = connection.atom("_NET_REQUEST_FRAME_EXTENTS");
        xcb_send_event(c, 0, connection.root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        connection.sync();
        const bool answered =
            QTest::qWaitFor([&] { return connection.readProperty(probe, extents, 16).has_value(); }, 5000);
        xcb_destroy_window(c, probe);
        connection.sync();
        if (!answered) return false;
    }
    return true;
}
