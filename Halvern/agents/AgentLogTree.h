#pragma once

#include <QFileInfo>
#include <QString>

#include <functional>

// The coding agents keep their session logs as JSON Lines files ("….jsonl") in a tree of folders
// below their log folder. This walks such a tree: at most `maxDepth` folders down, without
// hidden entries, and without links, which could lead out of the tree or round in a loop.
struct AgentLogTree {
    static constexpr int maxDepth = 12;

    // Calls `visit` with every log file below `folder`, in no particular order. A folder that
    // can't be read is passed over.
    static void forEachLog(const QString& folder, const std::function<void(const QFileInfo&)>& visit);
};
