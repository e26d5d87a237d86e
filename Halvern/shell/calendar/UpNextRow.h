#pragma once

#include "calendar/CalendarEventItem.h"
#include "foundation/Scheduler.h"
#include "shell/calendar/CalendarRules.h"
#include "shell/kit/ClockText.h"
#include "shell/kit/HomeIconButton.h"

#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QWidget>

#include <functional>

class AppSettings;
class JoinButton;

// The next event on the home board: its calendar's dot, its title and when it happens, read
// again each second while on screen, and a Join button while the meeting may be joined. A
// press on the row opens the calendar; Join hands the event to `onJoin`.
class UpNextRow final : public QWidget {
    Q_OBJECT
public:
    UpNextRow(CalendarEventItem event, std::function<void()> onOpen, std::function<void()> onJoin, Scheduler& scheduler,
              const AppSettings& settings, QWidget* parent = nullptr);
    ~UpNextRow() override;

    // The home board's rows: each joins its meeting through joinMeeting.
    static std::function<QWidget*(const CalendarEventItem&, std::function<void()>, QWidget*)> maker(
        Scheduler& scheduler, const AppSettings& settings);

    const CalendarEventItem& event() const { return event_; }
    // What the row says now.
    QString timeLine() const;
    JoinButton* joinButton() const { return join_; }
    bool isTicking() const { return tick_.isActive(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();
    void placeJoin();
    QDateTime now() const;

    CalendarEventItem event_;
    std::function<void()> onOpen_;
    std::function<void()> onJoin_;
    Scheduler& scheduler_;
    HoverFill hover_;
    JoinButton* join_;
    QString shownTimeLine_;
    TaskHandle tick_;
};
