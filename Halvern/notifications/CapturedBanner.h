#pragma once

#include <QString>

// A notification as either backend captured it.
struct CapturedBanner {
    QString bundleID;  // may be empty when the backend could not tell
    QString appName;
    QString title;  // for a message: the sender
    QString body;

    friend bool operator==(const CapturedBanner&, const CapturedBanner&) = default;
};
