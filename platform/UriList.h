#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

// The text/uri-list format that drags and the clipboard carry files in: one URI a line (CRLF,
// or LF as some programs write), '#' lines are comments, blank lines are skipped.
namespace UriList {

// At most this much of a list is read; a line cut off at the limit is dropped.
inline constexpr qsizetype kMaxBytes = 64 * 1024;

// The list's absolute URIs, in order; lines that are no valid absolute URI are skipped.
QList<QUrl> parse(const QByteArray& bytes);

// Whether a list offers at least one local file or folder.
bool carriesFiles(const QList<QUrl>& urls);

}  // namespace UriList
