#include "shell/tray/FileDropRules.h"

#include "foundation/ByteCountText.h"
#include "shell/kit/IslandText.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// A file name from elsewhere, on one line.
QString oneLine(const QString& text) { return text.simplified(); }

}  // namespace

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
    if (files.size() == 1) return oneLine(files.first().fileName()) + QStringLiteral(" · ") + size;
    return islandText("%1 files").arg(files.size()) + QStringLiteral(" · ") + size;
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
