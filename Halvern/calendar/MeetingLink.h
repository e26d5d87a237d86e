#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// Meeting links come from invitations, which outsiders write: every link that is shown as
// joinable or opened passes `isOpenableMeetingLink`, the one allow-list.

// Web links with a host, and the meeting apps' own links (zoommtg:, zoomus:, msteams:, no host
// needed); never local files, shares, scripts or other handlers.
bool isOpenableMeetingLink(const QUrl& url);

// Whether `host` is `domain` or one of its subdomains ("us02web.zoom.us" for "zoom.us", not
// "notzoom.us.example"). Both compared without letter case.
bool hostIsWithinDomain(const QString& host, const QString& domain);

// Whether the link points at an online meeting service: its host lies within one of the
// services' domains, or its scheme names a meeting app.
bool isMeetingLink(const QUrl& url);

// Every link written in free text, in text order: "scheme://…", the schemes that need no
// slashes ("msteams:…", "mailto:…") and "www.…" (read as https). Trailing punctuation that
// closes a sentence or an unopened bracket is not part of a link.
QList<QUrl> findLinks(const QString& text);

// The meeting link of an event: its URL field when that is a meeting link, else the first
// meeting link in the location and notes, else the first openable link there.
std::optional<QUrl> meetingLinkOf(const QString& urlField, const QString& location, const QString& notes);
