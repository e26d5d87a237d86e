#pragma once

#include <QString>

// A ringing call: the caller as shown and where the call comes from.
struct IncomingCall {
    QString name;
    QString source;

    // Up to two initials: the first character of each of the name's first two words.
    QString initials() const;

    friend bool operator==(const IncomingCall&, const IncomingCall&) = default;
};
