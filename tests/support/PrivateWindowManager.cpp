#include "PrivateWindowManager.h"

#include "platform/x11/X11Connection.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QTest>

#include <csignal>

PrivateWindowManager::PrivateWindowManager(const QByteArray& displayName)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(displayName));
    openbox_.setProcessEnvironment(environment);
    openbox_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!openbox_.waitForStarted(5000)) {
        error_ = QStringLiteral("openbox did not start (is it installed?)");
        return;
    }
    // Ready once it maps the windows it is asked to map: one it redirects while still starting
    // up may stay unmapped, so a probe window is mapped afresh until one shows.
    X11Connection connection(displayName);
    xcb_connection_t* c = connection.get();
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
                return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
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
