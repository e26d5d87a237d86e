#pragma once

#include "platform/CalendarServer.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <memory>

// Expands the calendar server's events in the calendar reader (lumeva-calendar-reader), as the
// calendar files are: the app maps neither the server's client libraries nor libical. One
// reading at a time, on a worker; a reading still running when the expander goes is stopped.
class ServerCalendarExpander final : public QObject, public CalendarExpander {
    Q_OBJECT
public:
    explicit ServerCalendarExpander(QObject* parent = nullptr);
    ~ServerCalendarExpander() override;

    void expand(const QByteArray& text, const QDateTime& from, const QDateTime& to, Done done) override;

private:
    QString program_;
    std::shared_ptr<std::atomic<bool>> cancelled_;
    QThreadPool pool_;
};
