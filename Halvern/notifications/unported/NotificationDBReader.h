#pragma once

#include "foundation/Scheduler.h"
#include "notifications/CapturedBanner.h"
#include "notifications/NotificationStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

struct sqlite3;

// The notification store that reads the other desktop system's database of delivered
// notifications, read only, twice a second, and reports each new Messages or WhatsApp
// notification once. Records delivered before `start()` are never reported. This desktop keeps
// no such database (NotificationDatabase::location() is empty), so the app never builds this
// reader; given a database file, it works as it would anywhere.
class NotificationDBReader final : public QObject, public NotificationStore {
    Q_OBJECT

public:
    // Reads the desktop's database, when it keeps one.
    explicit NotificationDBReader(Scheduler& scheduler, QObject* parent = nullptr);
    // Reads the database at `databasePath`; an empty path names none.
    NotificationDBReader(Scheduler& scheduler, QString databasePath, QObject* parent = nullptr);
    ~NotificationDBReader() override;

    // Begins polling from now; nothing while already polling. New notifications are reported
    // from inside the poll.
    void start() override;
    // Stops polling; the cursor stays.
    void stop() override;
    bool isRunning() const override { return timer_.isActive(); }
    // Whether there is a database to read at all (a path; it may still be unreadable).
    bool hasDatabase() const override { return !databasePath_.isEmpty(); }

    // Whether the notification database can be opened and its records table read now. Reads no
    // rows.
    bool canReadDatabase() const override;

    struct ConnectionCloser {
        void operator()(sqlite3* connection) const;
    };
    using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;
    // The database opened read only; none when there is none or it cannot be opened.
    Connection openDatabase() const;

    // One record's property list (binary or XML) as a captured notification: only Messages and
    // WhatsApp records with a title and a body after cleaning; none for anything else,
    // including blobs that are too large, truncated, cyclic or not a dictionary.
    static std::optional<CapturedBanner> decode(const QByteArray& blob);
    // The name an app goes by: its installed desktop entry's, else the identifier's last
    // dot-separated piece, capitalised ("net.whatsapp.WhatsApp" gives "Whatsapp").
    static QString displayName(const QString& bundleID);

    // A moment as the database dates records: seconds since 2001-01-01 00:00:00 UTC.
    static double databaseTime(const QDateTime& moment);
    // The delivery date of the newest record seen; records up to it are never reported.
    double cursor() const { return cursor_; }

    // The largest record the reader reads; a larger one is skipped.
    static constexpr qsizetype maxRecordBytes = 64 * 1024;

private:
    void poll();

    Scheduler& scheduler_;  // the poll timer runs on it
    QString databasePath_;  // empty: none
    TaskHandle timer_;      // present exactly while polling
    double cursor_ = 0;
};
