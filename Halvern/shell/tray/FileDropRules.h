#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <cstdint>

// "Choose an action" once files wait for a choice, "Drop to…" while they are dragged.
QString fileDropTitle(bool filesPending);
// The size a file counts for in the summary: a regular file's size, 0 for anything else (a
// folder, a file that is gone or cannot be read).
std::int64_t fileDropSize(const QUrl& url);
// The line under the title: "name · size" for one file, "N files · size" for several (sizes
// added up), or the hint to release when there are no files yet.
QString fileDropSummary(const QList<QUrl>& files);
// The same with the files' total size known.
QString fileDropSummary(const QList<QUrl>& files, std::int64_t totalBytes);

// The small stack of dropped files in the card's corner: up to three tiles, each rotated a
// little and overlapping the one before, the first on top, then "+N" for the rest.
namespace ThumbStack {
inline constexpr int maxTiles = 3;
inline constexpr double tileSide = 38;
inline constexpr double overlap = 12;
// Turned about its centre, in degrees (clockwise): 0, 6 and −5.
double rotation(int position);
// "+2" for five files; empty for three or fewer.
QString moreLabel(int count);
}  // namespace ThumbStack
