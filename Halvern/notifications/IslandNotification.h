#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QUuid>

// One mirrored message in the island's inbox.
struct IslandNotification {
    QUuid id;
    QString bundleID;  // may be empty
    QString appName;
    QString sender;                   // cleaned and trimmed
    QString message;                  // cleaned and trimmed
    QDateTime receivedAt;             // shown
    double receivedAtContinuous = 0;  // the same moment on the continuous clock; ages count from it
    QImage contactImage;              // the sender's contact photo; null when none was found
    QString key;                      // what names the notification across its updates; may be empty

    // The age at continuous time `now` as "now", whole minutes ("5m") or whole hours ("25h").
    QString relativeTime(double now) const;
    // Up to two upper-case initials of the space-separated words of `sender`.
    QString initials() const;

    // Entries are the same entry exactly when their identities agree.
    friend bool operator==(const IslandNotification& a, const IslandNotification& b) { return a.id == b.id; }
};

// "now" below 60 s (also for a negative age), whole minutes and "m" below 3600 s, else whole
// hours and "h".
QString relativeAgeText(double ageSeconds);
