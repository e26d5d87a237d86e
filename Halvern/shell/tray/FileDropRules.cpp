#include "shell/tray/FileDropRules.h"

#include "foundation/ByteCountText.h"
#include "foundation/VisibleText.h"
#include "shell/kit/IslandText.h"

#include <QFileInfo>
#include <QFontMetricsF>

#include <algorithm>

QString fileDropTitle(bool filesPending)
{
    return filesPending ? islandText("Choose an action") : islandText("Drop to…");
}

std::int64_t fileDropSize(const QUrl& url)
{
    if (!url.isLocalFile()) return 0;
    const QFileInfo info(url.toLocalFile());
    return info.isFile() ? std::max<std::int64_t>(0, info.size()) : 0;
}

QString fileDropSummary(const QList<QUrl>& files)
{
    std::int64_t total = 0;
    for (const QUrl& url : files) total += fileDropSize(url);
    return fileDropSummary(files, total);
}

QString fileDropSummary(const QList<QUrl>& files, std::int64_t totalBytes)
{
    if (files.isEmpty()) return islandText("Release on a target, or anywhere here to choose");
    const QString size = byteCountText(totalBytes);
    if (files.size() == 1) return visibleText(files.first().fileName(), true) + QStringLiteral(" · ") + size;
    return islandText("%1 files").arg(files.size()) + QStringLiteral(" · ") + size;
}

QString unnamedFilesText(const QStringList& unnamed, const QFont& font, double width)
{
    if (unnamed.isEmpty()) return {};
    const QFontMetricsF metrics(font);
    if (unnamed.size() == 1) {
        const QString named = islandText("%1 can't be taken: its name is not valid UTF-8").arg(unnamed.first());
        if (metrics.horizontalAdvance(named) <= width) return named;
    }
    const QString counted =
        unnamed.size() == 1
            ? islandText("1 file can't be taken: its name is not valid UTF-8")
            : islandText("%1 files can't be taken: their names are not valid UTF-8").arg(unnamed.size());
    return metrics.elidedText(counted, Qt::ElideRight, width);
}

double ThumbStack::rotation(int position)
{
    switch (position) {
    case 1: return 6;
    case 2: return -5;
    default: return 0;
    }
}

QString ThumbStack::moreLabel(int count)
{
    if (count <= maxTiles) return {};
    return QStringLiteral("+%1").arg(count - maxTiles);
}
