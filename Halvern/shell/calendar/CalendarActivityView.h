#pragma once

#include "calendar/CalendarEventItem.h"
#include "foundation/Scheduler.h"
#include "shell/calendar/CalendarRules.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class CalendarService;
class CardButton;
class QScrollArea;
class QVBoxLayout;

// ---- The card --------------------------------------------------------------------------------

class UpNextHero;

// The calendar's expanded card: without access a prompt with "Allow"; with it, today's date,
// the imminent meeting as a large line with its countdown or Join, and the other events as rows
// (a fading list that scrolls from five). It is rebuilt whenever the service publishes; only the
// meeting line is read again each second, and only while on screen.
class CalendarActivityView final : public QWidget {
    Q_OBJECT
public:
    CalendarActivityView(CalendarService& service, Scheduler& scheduler, QWidget* parent = nullptr);
    ~CalendarActivityView() override;

    const CalendarBoardPlan& plan() const { return plan_; }
    UpNextHero* hero() const { return hero_; }
    CardButton* allowButton() const { return allow_; }
    QWidget* refreshButton() const { return refresh_; }
    // The list of rows; inside a scroll area from five rows.
    QScrollArea* scrollArea() const { return scroll_; }
    QList<QWidget*> rows() const { return rows_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void place();
    QDateTime now() const;

    CalendarService& service_;
    Scheduler& scheduler_;
    CalendarBoardPlan plan_;
    CardButton* allow_ = nullptr;
    QWidget* refresh_ = nullptr;
    UpNextHero* hero_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* list_ = nullptr;
    QList<QWidget*> rows_;
    QList<QWidget*> built_;  // every child of the current build
};

// The imminent meeting's line: its calendar's bar, status and title, and Join while it may be
// joined or else the countdown to its start until it starts. Read each second while on screen.
class UpNextHero final : public QWidget {
    Q_OBJECT
public:
    UpNextHero(CalendarEventItem event, Scheduler& scheduler, QWidget* parent = nullptr);

    static constexpr double lineHeight = 52;

    const QString& statusText() const { return status_; }
    // The countdown; empty when Join or nothing shows instead.
    const QString& countdownText() const { return countdown_; }
    CardButton* joinButton() const { return join_; }
    bool isTicking() const { return tick_.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void placeJoin();

    CalendarEventItem event_;
    Scheduler& scheduler_;
    CardButton* join_;
    QString status_;
    QString countdown_;
    TaskHandle tick_;
};
