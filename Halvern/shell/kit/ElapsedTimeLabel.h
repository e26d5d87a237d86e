#pragma once

#include "foundation/Scheduler.h"

#include <QDateTime>
#include <QWidget>

#include <optional>

class IslandLabel;

// How long something has been going since its start, "m:ss" in fixed-cell digits, read again
// every second only while it is on screen and has a start.
class ElapsedTimeLabel final : public QWidget {
    Q_OBJECT
public:
    ElapsedTimeLabel(Scheduler& scheduler, double fontSize, double opacity, QWidget* parent = nullptr);

    void setStart(const std::optional<QDateTime>& start);
    QString text() const;
    // The text at `now` for a run started at `start`: 0:00 for a start still to come.
    static QString textFor(const QDateTime& start, const QDateTime& now);

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;

private:
    void refresh();
    void updateTicking();

    Scheduler& scheduler_;
    IslandLabel* label_;
    std::optional<QDateTime> start_;
    TaskHandle tick_;
};
