#pragma once

#include <QPointer>
#include <QWidget>

class FocusTimerService;
class Scheduler;

// The focus activity's expanded card. While the timer runs it shows the time left, a progress
// bar, a strip of minutes sliding as time passes, and Pause and Reset; otherwise a minute ruler
// to choose the next run's length (5 to 90 minutes) and Start Timer. Everything that matters
// lives in the service; the card follows its running state.
class FocusActivityView final : public QWidget {
    Q_OBJECT
public:
    FocusActivityView(FocusTimerService& service, Scheduler& scheduler, double animationSpeed,
                      QWidget* parent = nullptr);

    static constexpr double topPadding = 6;
    static constexpr double bottomPadding = 12;

    bool showsRunning() const { return showsRunning_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void follow();
    void placeContent();

    FocusTimerService& service_;
    Scheduler& scheduler_;
    double animationSpeed_;
    bool showsRunning_ = false;
    QPointer<QWidget> content_;
};
