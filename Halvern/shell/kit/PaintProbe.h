#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

// Debug counters of the island's painting, for the measuring script (tools/measure.sh). It
// exists only when the environment asks for it, so a normal run pays nothing, not even a timer:
// - LUMEVA_COUNT_PAINTS=1 logs one line per paint event of a widget of the island's window,
//   with the running count, so that idle repaints can be counted (and seen) from the log;
// - LUMEVA_REPORT_FIRST_PAINT=1 logs once how long after the process started the island's
//   first paint reached the window.
class PaintProbe final : public QObject {
    Q_OBJECT
public:
    struct Options {
        bool countPaints = false;
        bool reportFirstPaint = false;
        bool any() const { return countPaints || reportFirstPaint; }
    };
    using Log = std::function<void(const QString& line)>;

    static Options optionsFromEnvironment();
    // A probe on `window` when the environment asks for one, owned by the window; else none.
    static PaintProbe* attachFromEnvironment(QWidget& window);

    // Watches the paint events of `window` and its descendants; writes its lines to `log`
    // (the panel's log category when empty).
    PaintProbe(QWidget& window, Options options, Log log = {});
    ~PaintProbe() override;

    int paintCount() const { return paintCount_; }

    // Milliseconds from the start of this process to now, from the kernel's record of the
    // start; none when it cannot be read.
    static std::optional<double> millisecondsSinceProcessStart();
    // The start time field (clock ticks after boot) of a /proc/PID/stat line; none when the
    // line is malformed. The command name may hold spaces and parentheses.
    static std::optional<qint64> startTicksFromStat(const QByteArray& stat);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reportFirstPaint();
    void writeLines();

    QPointer<QWidget> window_;
    Options options_;
    Log log_;
    QByteArray unwritten_;
    int paintCount_ = 0;
    bool firstPaintSeen_ = false;
};
