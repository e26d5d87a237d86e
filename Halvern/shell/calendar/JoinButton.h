#pragma once

#include "calendar/CalendarEventItem.h"

#include <QWidget>

// The capsule that joins a meeting.
class JoinButton final : public QWidget {
    Q_OBJECT
public:
    explicit JoinButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// Joins a meeting from the island: a tick, then its link opens in the browser. Events without
// a web link are left alone.
void joinMeeting(const CalendarEventItem& event);
