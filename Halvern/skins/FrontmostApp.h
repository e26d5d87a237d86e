#pragma once

#include <QDateTime>
#include <QString>

// The app in front. Two values are the same app when their bundle identifiers agree, so a
// subscription that drops repeats sees a change only when another app comes to the front.
struct FrontmostApp {
    QString bundleID;
    QString name;          // the app's display name, or its bundle identifier when it has none
    qint32 processID = 0;  // 0 for made-up apps
    QDateTime activatedAt;

    friend bool operator==(const FrontmostApp& a, const FrontmostApp& b) { return a.bundleID == b.bundleID; }
};
