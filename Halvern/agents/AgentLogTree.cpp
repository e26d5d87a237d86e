#include "agents/AgentLogTree.h"

#include <QDir>

namespace {

void walk(const QString& folder, int depth, const std::function<void(const QFileInfo&)>& visit)
{
    if (depth > AgentLogTree::maxDepth) return;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            walk(entry.filePath(), depth + 1, visit);
        } else if (entry.suffix() == QLatin1String("jsonl") && entry.fileName().size() > 6) {
            visit(entry);
        }
    }
}

}  // namespace

void AgentLogTree::forEachLog(const QString& folder, const std::function<void(const QFileInfo&)>& visit)
{
    walk(folder, 0, visit);
}
