// Floods a throw-away home with coding-agent session logs written at once, while the agents'
// sessions follow them as the app does, and prints what following them cost: the CPU time of this
// process (the writer runs in a child) and the longest stall of its event loop.
//
//   agent_log_flood [seconds] [logs]
#include "agents/AgentSessions.h"
#include "foundation/Scheduler.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

QByteArray stamp() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toLatin1(); }

// Lines shaped like Claude Code's: a prompt, a tool call, and a tool result carrying a file.
QByteArray claudeLines(int serial, int resultBytes)
{
    const QByteArray id = QByteArray::number(serial);
    const QByteArray head = R"("isSidechain":false,"userType":"external","cwd":"/home/sam/code/lumen","sessionId":")"
                            "6b1e0c52-93f4-4d3a-9a0e-2f7d8c1b4e55"
                            R"(","version":"2.0.37","gitBranch":"main",)";
    QByteArray lines;
    lines += "{" + head +
             R"("type":"user","message":{"role":"user","content":"Make the settings page remember )"
             R"(its scroll position"},"uuid":"u)" +
             id + R"(","timestamp":")" + stamp() + "\"}\n";
    lines += "{" + head + R"("message":{"model":"claude-sonnet-4-5-20250929","id":"msg_)" + id +
             R"(","type":"message","role":"assistant","content":[{"type":"tool_use","id":"toolu_)" + id +
             R"(","name":"Read","input":{"file_path":"/home/sam/code/lumen/Halvern/settings/SettingsWindow.cpp"}}],)"
             R"("usage":{"input_tokens":3,"cache_read_input_tokens":14820,"output_tokens":96}},"type":"assistant",)"
             R"("uuid":"a)" +
             id + R"(","timestamp":")" + stamp() + "\"}\n";
    lines += "{" + head + R"("type":"user","message":{"role":"user","content":[{"tool_use_id":"toolu_)" + id +
             R"(","type":"tool_result","content":")" + QByteArray(resultBytes, 'x') + R"("}]},"uuid":"r)" + id +
             R"(","timestamp":")" + stamp() + "\"}\n";
    return lines;
}

// The writer: appends to every log every 50 ms; the last log gets junk (binary, no line ends).
int write(const QString& home, double seconds, int logs)
{
    QList<QFile*> files;
    for (int i = 0; i < logs; ++i) {
        QDir(home).mkpath(QStringLiteral(".claude/projects/p%1").arg(i));
        auto* file = new QFile(home + QStringLiteral("/.claude/projects/p%1/s.jsonl").arg(i));
        if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return 1;
        files << file;
    }
    QElapsedTimer clock;
    clock.start();
    int serial = 0;
    while (clock.elapsed() < seconds * 1000) {
        for (int i = 0; i < logs; ++i) {
            if (i == logs - 1 && logs > 1) {
                QByteArray junk(256 * 1024, '\0');
                for (qsizetype b = 0; b < junk.size(); ++b) junk[b] = char((b * 131 + serial) % 251 + 1);
                junk.replace('\n', 'j');
                files[i]->write(junk);
            } else {
                files[i]->write(claudeLines(++serial, 64 * 1024));
            }
        }
        QThread::msleep(50);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args.at(1) == QLatin1String("--write"))
        return write(args.at(2), args.at(3).toDouble(), args.at(4).toInt());
    const double seconds = args.size() > 1 ? args.at(1).toDouble() : 10;
    const int logs = args.size() > 2 ? args.at(2).toInt() : 6;

    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral(".claude/projects"));
    RealScheduler scheduler;
    AgentSessions sessions(scheduler, home.path());
    sessions.start();

    // The event loop's longest stall, sampled every 10 ms.
    qint64 longestStall = 0;
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] { longestStall = std::max(longestStall, sinceTick.restart() - 10); });
    tick.start(10);

    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedChannels);
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    writer.start(app.applicationFilePath(),
                 {QStringLiteral("--write"), home.path(), QString::number(seconds), QString::number(logs)});
    QObject::connect(&writer, &QProcess::finished, [&] {
        // What was written last is followed to the end: a moment more to catch up.
        QTimer::singleShot(1000, &app, &QCoreApplication::quit);
    });
    app.exec();
    const double cpu = cpuSeconds() - cpuBefore;
    const double elapsed = wall.elapsed() / 1000.0;
    std::printf("logs %d, %.1f s: cpu %.2f s (%.0f %% of a core), longest event-loop stall %lld ms, running: %s\n",
                logs, elapsed, cpu, 100 * cpu / elapsed, static_cast<long long>(longestStall),
                sessions.running() ? qPrintable(sessions.running()->task.value_or(QStringLiteral("?"))) : "none");
    return 0;
}
