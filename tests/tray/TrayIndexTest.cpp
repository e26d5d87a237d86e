#include "tray/TrayFolder.h"
#include "tray/TrayIndex.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr auto kIdA = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
constexpr auto kIdB = "0F8FAD5B-D9CB-469F-A165-70867728950E";
constexpr auto kIdC = "7C9E6679-7425-40DE-944B-E07FC1F90AE7";

// "kind|text" (or path, or id) of each item, the form the tests compare.
QStringList keys(const QList<TrayItem>& items)
{
    QStringList result;
    for (const TrayItem& item : items) {
        result.append(rawValue(item.kind) + u'|' +
                      item.text.value_or(item.filePath.value_or(item.id.toString(QUuid::WithoutBraces).toUpper())));
    }
    return result;
}

QByteArray entry(const char* id, const char* kind, const QByteArray& extra = {})
{
    return QByteArray("{\"id\":\"") + id + "\",\"kind\":\"" + kind + "\",\"capturedAt\":787000000.5,\"byteSize\":3" +
           extra + "}";
}

struct LoadCase {
    const char* name;
    QByteArray file;       // "$DIR" stands for an existing folder
    QStringList expected;  // after keepLoadable
    bool rejected = false;
};

TEST(TrayIndexTest, DecodesWhatItShouldAndRejectsTheRest)
{
    QTemporaryDir dir;
    const QByteArray existing = dir.path().toUtf8();
    const QList<LoadCase> cases{
        {"empty list", "[]", {}},
        {"escaped slashes in strings",
         "[" + entry(kIdA, "link", ",\"text\":\"https:\\/\\/example.org\\/a\"") + "]",
         {"link|https://example.org/a"}},
        {"null optionals and no pinned",
         "[" + entry(kIdA, "text", ",\"text\":\"hi\",\"ocrText\":null,\"sourceAppName\":null,\"filePath\":null") + "]",
         {"text|hi"}},
        {"unknown keys are ignored",
         "[" + entry(kIdA, "color", ",\"text\":\"#FFF\",\"tint\":[1,2],\"x\":{}") + "]",
         {"color|#FFF"}},
        {"a text with a NUL in it",
         "[" + entry(kIdA, "text", ",\"text\":\"a\\u0000b\"") + "]",
         {QStringLiteral("text|a") + QChar(0) + u'b'}},
        {"the newer of two equal texts wins",
         "[" + entry(kIdA, "text", ",\"text\":\"same\",\"pinned\":true") + "," +
             entry(kIdB, "text", ",\"text\":\"same\"") + "," + entry(kIdC, "link", ",\"text\":\"same\"") + "]",
         {"text|same", "link|same"}},
        {"a repeated id keeps the first",
         "[" + entry(kIdA, "text", ",\"text\":\"one\"") + "," + entry(kIdA, "text", ",\"text\":\"two\"") + "]",
         {"text|one"}},
        {"items whose file is gone are dropped",
         "[" + entry(kIdA, "file", ",\"filePath\":\"/nonexistent/gone.txt\"") + "," +
             entry(kIdB, "file", ",\"filePath\":\"" + existing + "\"") + "]",
         {"file|" + QString::fromUtf8(existing)}},
        {"lower-case id is accepted",
         "[" + entry("6f9619ff-8b86-d011-b42d-00c04fc964ff", "text", ",\"text\":\"x\"") + "]",
         {"text|x"}},

        {"not JSON", "[{", {}, true},
        {"not a list", "{}", {}, true},
        {"empty file", "", {}, true},
        {"an entry that is not an object", "[1]", {}, true},
        {"unknown kind", "[" + entry(kIdA, "video") + "]", {}, true},
        {"id in braces", "[" + entry("{6F9619FF-8B86-D011-B42D-00C04FC964FF}", "text") + "]", {}, true},
        {"id too short", "[" + entry("6F9619FF-8B86-D011-B42D", "text") + "]", {}, true},
        {"no id", "[{\"kind\":\"text\",\"capturedAt\":1,\"byteSize\":1}]", {}, true},
        {"no capturedAt", "[{\"id\":\"" + QByteArray(kIdA) + "\",\"kind\":\"text\",\"byteSize\":1}]", {}, true},
        {"capturedAt as a string",
         "[{\"id\":\"" + QByteArray(kIdA) + "\",\"kind\":\"text\",\"capturedAt\":\"1\",\"byteSize\":1}]",
         {},
         true},
        {"no byteSize", "[{\"id\":\"" + QByteArray(kIdA) + "\",\"kind\":\"text\",\"capturedAt\":1}]", {}, true},
        {"fractional byteSize",
         "[{\"id\":\"" + QByteArray(kIdA) + "\",\"kind\":\"text\",\"capturedAt\":1,\"byteSize\":1.5}]",
         {},
         true},
        {"negative byteSize",
         "[{\"id\":\"" + QByteArray(kIdA) + "\",\"kind\":\"text\",\"capturedAt\":1,\"byteSize\":-1}]",
         {},
         true},
        {"text as a number", "[" + entry(kIdA, "text", ",\"text\":5") + "]", {}, true},
        {"pinned as a string", "[" + entry(kIdA, "text", ",\"pinned\":\"yes\"") + "]", {}, true},
        {"relative path", "[" + entry(kIdA, "file", ",\"filePath\":\"blobs/x.png\"") + "]", {}, true},
        {"malformed hash", "[" + entry(kIdA, "image", ",\"contentHash\":\"ABC\"") + "]", {}, true},
        {"one bad entry rejects all",
         "[" + entry(kIdA, "text", ",\"text\":\"ok\"") + "," + entry(kIdB, "nope") + "]",
         {},
         true},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TrayIndex::Decoded decoded = TrayIndex::decode(c.file);
        ASSERT_EQ(!decoded.items, c.rejected) << decoded.error.toStdString();
        if (c.rejected) {
            EXPECT_FALSE(decoded.error.isEmpty());
            continue;
        }
        EXPECT_EQ(keys(TrayIndex::keepLoadable(*decoded.items)), c.expected);
    }
}

TEST(TrayIndexTest, EncodingRoundTripsEveryField)
{
    TrayItem full;
    full.id = QUuid::createUuid();
    full.kind = TrayItemKind::image;
    full.filePath = QStringLiteral("/tmp/blobs/a b/\"quoted\".png");
    full.sourceBundleID = QStringLiteral("org.example.App");
    full.sourceAppName = QStringLiteral("Äpp");
    full.capturedAt = QDateTime::fromMSecsSinceEpoch(1'765'000'000'123, Qt::UTC);
    full.byteSize = 9'007'199'254'740'992;
    full.ocrText = QStringLiteral("line one\nline two");
    full.pinned = true;
    full.contentHash = QString(64, u'a');
    TrayItem bare;
    bare.id = QUuid::createUuid();
    bare.kind = TrayItemKind::screenRecording;
    bare.capturedAt = QDateTime::fromSecsSinceEpoch(TrayIndex::referenceDateOffset, Qt::UTC);

    const QByteArray encoded = TrayIndex::encode({full, bare});
    // Absent optionals are left out, never written as null; "capturedAt" counts from 2001.
    EXPECT_FALSE(encoded.contains("null"));
    EXPECT_TRUE(encoded.contains("\"capturedAt\":0"));
    const TrayIndex::Decoded decoded = TrayIndex::decode(encoded);
    ASSERT_TRUE(decoded.items);
    ASSERT_EQ(decoded.items->size(), 2);
    for (int i = 0; i < 2; ++i) {
        const TrayItem& in = i == 0 ? full : bare;
        const TrayItem& out = (*decoded.items)[i];
        EXPECT_EQ(out.id, in.id);
        EXPECT_EQ(out.kind, in.kind);
        EXPECT_EQ(out.text, in.text);
        EXPECT_EQ(out.filePath, in.filePath);
        EXPECT_EQ(out.sourceBundleID, in.sourceBundleID);
        EXPECT_EQ(out.sourceAppName, in.sourceAppName);
        EXPECT_EQ(out.capturedAt, in.capturedAt);
        EXPECT_EQ(out.byteSize, in.byteSize);
        EXPECT_EQ(out.ocrText, in.ocrText);
        EXPECT_EQ(out.pinned, in.pinned);
        EXPECT_EQ(out.contentHash, in.contentHash);
    }
    EXPECT_TRUE(encoded.contains(full.id.toString(QUuid::WithoutBraces).toUpper().toLatin1()));
}

}  // namespace
