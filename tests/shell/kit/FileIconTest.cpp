#include "shell/kit/FileIcon.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

TEST(FileIcon, WithoutAThemeIconAFileShowsItsKind)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("photos.png"));  // a folder, whatever its name says
    const struct {
        QString path;
        const char* symbol;
    } rows[] = {
        {dir.filePath("photos.png"), "folder"}, {"/home/ada/shot.PNG", "photo.fill"},
        {"/home/ada/clip.webm", "video.fill"},  {"/home/ada/song.mp3", "music.note"},
        {"/home/ada/brief.pdf", "doc.fill"},    {"/home/ada/no-extension", "doc.fill"},
    };
    for (const auto& row : rows) EXPECT_EQ(FileIcon::kindSymbol(row.path), row.symbol) << row.path.toStdString();
    EXPECT_TRUE(FileIcon::isImage("/home/ada/shot.jpeg"));
    EXPECT_FALSE(FileIcon::isImage(dir.filePath("photos.png")));
}
