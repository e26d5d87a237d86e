#include "PrivatePulseAudio.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

#include <sys/prctl.h>

#include <csignal>

namespace {

const char* const serverVariable = "PULSE_SERVER";
const int startTimeoutMs = 10000;

}  // namespace

PrivatePulseAudio::PrivatePulseAudio()
{
    if (!folder_.isValid()) {
        error_ = QStringLiteral("no temporary folder: %1").arg(folder_.errorString());
        return;
    }
    QDir(folder_.path()).mkpath(QStringLiteral("runtime/pulse"));
    address_ = "unix:" + folder_.filePath(QStringLiteral("runtime/native"));
    if (qEnvironmentVariableIsSet(serverVariable)) previousServer_ = qgetenv(serverVariable);
    qputenv(serverVariable, address_.toUtf8());
    start();
}

PrivatePulseAudio::~PrivatePulseAudio()
{
    stop();
    if (previousServer_) {
        qputenv(serverVariable, *previousServer_);
    } else {
        qunsetenv(serverVariable);
    }
}

QProcessEnvironment PrivatePulseAudio::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QDir folder(folder_.path());
    environment.insert("HOME", folder.path());
    environment.insert("XDG_RUNTIME_DIR", folder.filePath("runtime"));
    environment.insert("PULSE_RUNTIME_PATH", folder.filePath("runtime/pulse"));
    environment.insert("PULSE_STATE_PATH", folder.filePath("state"));
    environment.insert(serverVariable, address_);
    // Neither the desktop's bus nor its display: the server stays the test's alone.
    environment.remove("DBUS_SESSION_BUS_ADDRESS");
    environment.remove("DISPLAY");
    return environment;
}

bool PrivatePulseAudio::start()
{
    if (!folder_.isValid()) return false;
    stop();
    error_.clear();
    const QString socket = address_.mid(QStringLiteral("unix:").size());
    server_.setProcessEnvironment(environment());
    server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that crashes takes its server with it.
    server_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // -n: none of the system's modules, only these. No shared memory, no real-time priority and
    // nobody's cookie, so that nothing outside the folder is touched or needed.
    server_.start(QStringLiteral("pulseaudio"),
                  {"-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes", "--use-pid-file=no",
                   "--realtime=no", "--high-priority=no", "--log-level=error", "--log-target=stderr",
                   QStringLiteral("--load=module-null-sink sink_name=%1 sink_properties='device.description=\"%2\"'")
                       .arg(kSinkName, kSinkDescription),
                   QStringLiteral("--load=module-native-protocol-unix socket=%1 auth-anonymous=1").arg(socket)});
    if (!server_.waitForStarted(startTimeoutMs)) {
        error_ = "pulseaudio did not start: " + server_.errorString();
        return false;
    }
    const QDeadlineTimer deadline(startTimeoutMs);
    while (!deadline.hasExpired() && isRunning()) {
        if (pactl({"info"})) {
            error_.clear();
            return true;
        }
        QThread::msleep(20);
    }
    error_ = isRunning() ? QStringLiteral("pulseaudio did not answer within %1 ms").arg(startTimeoutMs)
                         : QStringLiteral("pulseaudio ended with %1").arg(server_.exitCode());
    stop();
    return false;
}

void PrivatePulseAudio::stop()
{
    if (!isRunning()) return;
    server_.terminate();
    if (!server_.waitForFinished(5000)) {
        server_.kill();
        server_.waitForFinished(5000);
    }
}

std::optional<QString> PrivatePulseAudio::pactl(const QStringList& arguments)
{
    QProcess pactl;
    pactl.setProcessEnvironment(environment());
    pactl.start(QStringLiteral("pactl"), arguments);
    if (!pactl.waitForFinished(startTimeoutMs) || pactl.exitStatus() != QProcess::NormalExit || pactl.exitCode() != 0) {
        error_ =
            QStringLiteral("pactl %1 failed: %2 %3")
                .arg(arguments.join(' '), pactl.errorString(), QString::fromLocal8Bit(pactl.readAllStandardError()));
        return std::nullopt;
    }
    return QString::fromLocal8Bit(pactl.readAllStandardOutput());
}
