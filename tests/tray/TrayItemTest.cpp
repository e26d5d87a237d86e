#include "tray/TrayItem.h"

#include <gtest/gtest.h>

TEST(TrayItemKind, RawValuesLabelsAndScreenCaptureFlagFollowTheKindOrder)
{
    struct Row {
        TrayItemKind kind;
        const char* raw;
        const char* label;
        bool screenCapture;
    };
    const Row rows[] = {
        {TrayItemKind::text, "text", "Text", false},
        {TrayItemKind::link, "link", "Link", false},
        {TrayItemKind::color, "color", "Color", false},
        {TrayItemKind::image, "image", "Image", false},
        {TrayItemKind::file, "file", "File", false},
        {TrayItemKind::screenshot, "screenshot", "Screenshot", true},
        {TrayItemKind::screenRecording, "screenRecording", "Recording", true},
    };
    ASSERT_EQ(allTrayItemKinds().size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(allTrayItemKinds()[qsizetype(i)], row.kind);
        EXPECT_EQ(rawValue(row.kind), QLatin1String(row.raw));
        EXPECT_EQ(trayItemKindFromRaw(QLatin1String(row.raw)), row.kind);
        EXPECT_EQ(label(row.kind), QLatin1String(row.label));
        EXPECT_EQ(isScreenCapture(row.kind), row.screenCapture);
    }
    EXPECT_EQ(trayItemKindFromRaw(QStringLiteral("Text")), std::nullopt);
    EXPECT_EQ(trayItemKindFromRaw(QStringLiteral("recording")), std::nullopt);
}

TEST(TrayItem, PreviewByKind)
{
    auto item = [](TrayItemKind kind, std::optional<QString> text, std::optional<QString> path) {
        TrayItem result;
        result.kind = kind;
        result.text = std::move(text);
        result.filePath = std::move(path);
        return result;
    };
    EXPECT_EQ(item(TrayItemKind::text, QStringLiteral("hello"), {}).preview(), QStringLiteral("hello"));
    EXPECT_EQ(item(TrayItemKind::link, {}, {}).preview(), QString());
    EXPECT_EQ(item(TrayItemKind::image, {}, QStringLiteral("/tray/blobs/A.png")).preview(), QStringLiteral("Image"));
    EXPECT_EQ(item(TrayItemKind::file, {}, QStringLiteral("/home/u/Report.pdf")).preview(),
              QStringLiteral("Report.pdf"));
    EXPECT_EQ(item(TrayItemKind::file, {}, {}).preview(), QStringLiteral("File"));
    EXPECT_EQ(item(TrayItemKind::screenshot, {}, {}).preview(), QStringLiteral("Screenshot"));
    EXPECT_EQ(item(TrayItemKind::screenRecording, {}, {}).preview(), QStringLiteral("Recording"));
}

TEST(TrayItem, SearchLooksAtTextRecognisedWordsSourceLabelAndFileName)
{
    TrayItem copied;
    copied.kind = TrayItemKind::text;
    copied.text = QStringLiteral("Standup at 10:30");
    copied.sourceAppName = QStringLiteral("Safari");

    TrayItem image;
    image.kind = TrayItemKind::image;
    image.filePath = QStringLiteral("/tray/blobs/0A1B.png");
    image.ocrText = QStringLiteral("Quarterly Numbers");

    TrayItem file;
    file.kind = TrayItemKind::file;
    file.filePath = QStringLiteral("/home/u/Projects/budget-2026.ods");

    struct Case {
        const TrayItem* item;
        const char* query;
        bool matches;
    };
    const Case cases[] = {
        {&copied, "", true},
        {&copied, "  \t", true},
        {&copied, "  standup\t", true},  // spaces and tabs around the query are trimmed
        {&copied, "safari", true},       // source app, any case
        {&copied, "text", true},         // the kind's label
        {&copied, "standup\n", false},   // a line break is part of the query
        {&copied, "image", false},
        {&image, "image", true},
        {&image, "quarterly", true},
        {&image, "0a1b", true},
        {&file, "budget", true},
        {&file, "projects", false},  // only the last path component is searched
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(c.item->matches(QString::fromUtf8(c.query)), c.matches);
    }
}

TEST(TrayItem, EqualityComparesIdentityPinAndRecognisedTextOnly)
{
    TrayItem a;
    a.id = QUuid::createUuid();
    a.text = QStringLiteral("one");
    TrayItem b = a;
    b.text = QStringLiteral("two");
    b.capturedAt = QDateTime::currentDateTimeUtc();
    EXPECT_EQ(a, b);
    b.pinned = true;
    EXPECT_NE(a, b);
    b = a;
    b.ocrText = QStringLiteral("words");
    EXPECT_NE(a, b);
}
