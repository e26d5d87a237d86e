#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>

// "Choose an action" once files wait for a choice, "Drop to…" while they are dragged.
QString fileDropTitle(bool filesPending);
// The size a file counts for in the summary: a regular file's size, 0 for anything else (a
// folder, a file that is gone or cannot be read).
std::int64_t fileDropSize(const QUrl& url);
// The line under the title: "name · size" for one file (its name as visibleText() shows it),
// "N files · size" for several (sizes added up), or the hint to release when there are no files
// yet.
QString fileDropSummary(const QList<QUrl>& files);
// The same with the files' total size known.
QString fileDropSummary(const QList<QUrl>& files, std::int64_t totalBytes);
// Why files are left out of a drag, for paths nothing can name (FileDropController::
// unnamedPart()): "caf\xE9.txt can't be taken: its name is not valid UTF-8", or how many
// ("2 files can't be taken: …"), in `width` at `font`: the name gives way to the count where it
// does not fit, and the count is cut at its end. Empty for none.
QString unnamedFilesText(const QStringList& unnamed, const QFont& font, double width);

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
