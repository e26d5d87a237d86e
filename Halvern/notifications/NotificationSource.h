#pragma once

#include <QColor>
#include <QString>

// The messaging app a notification came from.
struct NotificationSource {
    enum class Kind { messages, whatsApp, telegram, slack, mail, faceTime, other };

    Kind kind = Kind::other;

    // Classifies by the lower-cased bundle identifier and app name; the first matching source
    // in the order of `Kind` wins. A desktop id or app name that the app identity table knows
    // (a Linux messaging client) also counts as the table's identifier for it.
    static NotificationSource from(const QString& bundleID, const QString& appName);
    // The bundle identifier of a messaging or mail app by its shown name (ignoring case); empty
    // for any other name.
    static QString bundleIDOf(const QString& appName);

    // Only Messages and WhatsApp notifications reach the island's inbox.
    bool isMirrored() const { return kind == Kind::messages || kind == Kind::whatsApp; }
    QColor tint() const;

    friend bool operator==(const NotificationSource&, const NotificationSource&) = default;
};
