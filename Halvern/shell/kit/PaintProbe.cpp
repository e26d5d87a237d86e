#include "shell/kit/PaintProbe.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLoggingCategory>
#include <QWidget>

#include <cerrno>
#include <ctime>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcPaint, "com.ardwent.halvern.paint")

namespace {

bool environmentSwitch(const char* name) { return qEnvironmentVariableIntValue(name) != 0; }

}  // namespace

PaintProbe::Options PaintProbe::optionsFromEnvironment()
{
    return Options{
        .countPaints = environmentSwitch("LUMEVA_COUNT_PAINTS"),
        .reportFirstPaint = environmentSwitch("LUMEVA_REPORT_FIRST_PAINT"),
    };
}

PaintProbe* PaintProbe::attachFromEnvironment(QWidget& window)
{
    const Options options = optionsFromEnvironment();
    if (!options.any()) return nullptr;
    auto* probe = new PaintProbe(window, options);
    probe->setParent(&window);
    return probe;
}

PaintProbe::PaintProbe(QWidget& window, Options options, Log log)
    : window_(&window)
    , options_(options)
    , log_(std::move(log))
{
    // To the standard error, as the category's message would read, the lines of one turn of the
    // event loop in one write, made as the loop is about to wait: a frame of an animation paints
    // a dozen widgets, and a write for each, or a posted call to write them, would cost the
    // measured app more than some of the paints it counts.
    if (!log_) {
        log_ = [this](const QString& line) {
            unwritten_ += QByteArray(lcPaint().categoryName()) + ": " + line.toUtf8() + '\n';
        };
        if (auto* loop = QAbstractEventDispatcher::instance())
            connect(loop, &QAbstractEventDispatcher::aboutToBlock, this, &PaintProbe::writeLines);
    }
    // The island's content widgets come and go; watching the application catches them all
    // without following every child. Only ever installed on request.
    QCoreApplication::instance()->installEventFilter(this);
}

PaintProbe::~PaintProbe()
{
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
    writeLines();
}

void PaintProbe::writeLines()
{
    for (qsizetype done = 0; done < unwritten_.size();) {
        const ssize_t written = ::write(STDERR_FILENO, unwritten_.constData() + done, size_t(unwritten_.size() - done));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        done += written;
    }
    unwritten_.clear();
}

bool PaintProbe::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Paint || !watched->isWidgetType() || !window_) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget != window_ && !window_->isAncestorOf(widget)) return false;

    ++paintCount_;
    if (options_.countPaints) {
        log_(QStringLiteral("island paint %1: %2")
                 .arg(paintCount_)
                 .arg(QLatin1String(watched->metaObject()->className())));
    }
    if (options_.reportFirstPaint && !firstPaintSeen_) {
        firstPaintSeen_ = true;
        // Reported on the next turn: by then this paint has been drawn and handed to the window.
        QMetaObject::invokeMethod(this, &PaintProbe::reportFirstPaint, Qt::QueuedConnection);
    }
    return false;
}

void PaintProbe::reportFirstPaint()
{
    const std::optional<double> elapsed = millisecondsSinceProcessStart();
    if (!elapsed) {
        log_(QStringLiteral("first paint: the process start time is unknown"));
        return;
    }
    log_(QStringLiteral("first paint after %1 ms").arg(*elapsed, 0, 'f', 0));
}

std::optional<qint64> PaintProbe::startTicksFromStat(const QByteArray& stat)
{
    // "PID (COMM) STATE PPID ..." with the start time the 22nd field; COMM may contain
    // anything, so the fields are counted from the last ')'.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0) return std::nullopt;
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    constexpr qsizetype kStartTimeAfterComm = 19;  // field 22 is the 20th after COMM
    if (fields.size() <= kStartTimeAfterComm) return std::nullopt;
    bool ok = false;
    const qint64 ticks = fields[kStartTimeAfterComm].toLongLong(&ok);
    if (!ok || ticks < 0) return std::nullopt;
    return ticks;
}

std::optional<double> PaintProbe::millisecondsSinceProcessStart()
{
    QFile file(QStringLiteral("/proc/self/stat"));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const std::optional<qint64> ticks = startTicksFromStat(file.readAll());
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    timespec now{};
    // The kernel counts the start time on the boot-time clock.
    if (!ticks || ticksPerSecond <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &now) != 0) return std::nullopt;
    const double nowMs = double(now.tv_sec) * 1000 + double(now.tv_nsec) / 1e6;
    return nowMs - double(*ticks) * 1000 / double(ticksPerSecond);
}
