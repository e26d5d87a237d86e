#pragma once

#include <QImage>
#include <QString>

// A notification as either backend captured it.
struct CapturedBanner {
    QString bundleID;  // may be empty when the backend could not tell
    QString appName;
    QString title;  // for a message: the sender
    QString body;
    QImage senderImage{};  // the sender's picture the notification carried; null when none
    // What names the notification across its updates; empty when the backend can't tell.
    QString key{};
    // An update of the notification `key` reported before: its text replaces that one's.
    bool replaces = false;

    friend bool operator==(const CapturedBanner&, const CapturedBanner&) = default;
};
