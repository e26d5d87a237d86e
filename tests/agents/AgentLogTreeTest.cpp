#include "agents/AgentLogTree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

QStringList logsBelow(const QString& folder)
{
    QStringList found;
    AgentLogTree::forEachLog(folder,
                             [&](const QFileInfo& log) { found << QDir(folder).relativeFilePath(log.filePath()); });
    found.sort();
    return found;
}

}  // namespace

TEST(AgentLogTree, VisitsVisibleLogsTwelveFoldersDownWithoutFollowingLinks)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString tree = root.filePath("projects");
    QString twelve = tree;
    for (int depth = 1; depth <= 12; ++depth) twelve += QStringLiteral("/d%1").arg(depth);
    for (const QString& name : {QStringLiteral("a.jsonl"), QStringLiteral("UPPER.JSONL"), QStringLiteral("notes.txt"),
                                QStringLiteral(".h.jsonl"), QStringLiteral(".hidden/h.jsonl")})
        touch(tree + "/" + name);
    touch(twelve + "/deep.jsonl");
    touch(twelve + "/d13/deeper.jsonl");
    touch(root.filePath("elsewhere/e.jsonl"));
    ASSERT_TRUE(QFile::link(root.filePath("elsewhere"), tree + "/linked"));
    ASSERT_TRUE(QFile::link(root.filePath("elsewhere/e.jsonl"), tree + "/l.jsonl"));

    EXPECT_EQ(logsBelow(tree), (QStringList{"a.jsonl", QDir(tree).relativeFilePath(twelve + "/deep.jsonl")}));
    EXPECT_TRUE(logsBelow(root.filePath("missing")).isEmpty());
}
