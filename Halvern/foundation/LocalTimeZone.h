#pragma once

#include "foundation/Scheduler.h"
#include "foundation/WatchPoll.h"
#include "platform/FileWatch.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

// The local time zone, read once and then followed. Left alone, the C library and Qt look at
// /etc/localtime again on every conversion to local time; with the zone's name in TZ both read
// it from there without touching the disk. A watch on the folder holding localtime (a link that
// the desktop's date settings replace) puts a changed zone into TZ at once. A TZ the user set
// is theirs: it is kept, and nothing is watched. While the folder cannot be watched, localtime is
// looked at every WatchPoll::kInterval instead.
class LocalTimeZone final : public QObject {
    Q_OBJECT
public:
    // `folder`: where localtime is (/etc on a running system).
    explicit LocalTimeZone(Scheduler& scheduler, QString folder = QStringLiteral("/etc"), QObject* parent = nullptr);

    // The zone in TZ now ("Europe/Berlin"); empty when it is the user's own or none could be named.
    const QByteArray& zone() const { return zone_; }
    // Whether a change of the zone is followed by inotify (else looked for every WatchPoll::kInterval).
    bool isWatching() const { return !poll_.isActive(); }
    // The zone that `folder`'s localtime names, from the link's target under a zoneinfo folder or
    // from the timezone file beside it; empty when neither names one.
    static QByteArray zoneIn(const QString& folder);
    // `text` (a link's target or the timezone file's first line) as a zone name, spelled as the
    // zone database spells them; empty when it is none.
    static QByteArray zoneNamed(const QByteArray& text);

signals:
    void changed(const QByteArray& zone);

private:
    void follow();
    bool watch();

    QString folder_;
    QByteArray zone_;
    std::unique_ptr<FileWatch> watch_ = FileWatch::create();
    WatchPoll poll_;
};
