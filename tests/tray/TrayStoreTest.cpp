#include "foundation/VirtualScheduler.h"
#include "tray/TrayStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class TrayStoreTest : public ::testing::Test {
protected:
    TrayStoreTest()
    {
        QObject::connect(&store, &TrayStore::captured, [this](const TrayItem& item) { captures.append(item); });
    }

    // A file of `bytes` bytes in the temporary folder.
    QUrl file(const QString& name, int bytes = 3)
    {
        QFile out(folder.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(bytes, 'x'));
        return QUrl::fromLocalFile(out.fileName());
    }

    QStringList paths() const
    {
        QStringList result;
        for (const TrayItem& item : store.items()) result.append(item.filePath.value_or(item.text.value_or(QString())));
        return result;
    }

    static TrayItem textItem(const QString& text, bool pinned = false)
    {
        TrayItem item;
        item.id = QUuid::createUuid();
        item.kind = TrayItemKind::text;
        item.text = text;
        item.byteSize = text.toUtf8().size();
        item.pinned = pinned;
        return item;
    }

    QTemporaryDir folder;
    VirtualScheduler scheduler;
    TrayStore store{scheduler};
    QList<TrayItem> captures;
};

TEST_F(TrayStoreTest, AddedFilesStandInDropOrderAndOnlyTheLastAddableIsReported)
{
    const QUrl a = file("a.txt"), b = file("b.txt", 10), c = file("c.txt");
    store.addFiles({a, b, c});

    EXPECT_EQ(paths(), (QStringList{a.toLocalFile(), b.toLocalFile(), c.toLocalFile()}));
    ASSERT_EQ(captures.size(), 1);
    EXPECT_EQ(captures.first().filePath, c.toLocalFile());
    const TrayItem& added = store.items()[1];
    EXPECT_EQ(added.kind, TrayItemKind::file);
    EXPECT_EQ(added.byteSize, 10);
    EXPECT_EQ(added.capturedAt, scheduler.clock().wallNow());
    EXPECT_FALSE(added.sourceBundleID || added.sourceAppName || added.text);
}

TEST_F(TrayStoreTest, AddingFilesSkipsFilesAlreadyHeldAndPlacesThatDoNotExist)
{
    const QUrl a = file("a.txt"), b = file("b.txt"), c = file("c.txt");
    const QUrl gone = QUrl::fromLocalFile(folder.filePath("moved-away.zip"));
    store.addFiles({b});
    captures.clear();

    store.addFiles({a, b, gone, c, QUrl(QStringLiteral("https://example.com/x.txt"))});
    EXPECT_EQ(paths(), (QStringList{a.toLocalFile(), c.toLocalFile(), b.toLocalFile()}));
    ASSERT_EQ(captures.size(), 1);
    EXPECT_EQ(captures.first().filePath, c.toLocalFile());

    captures.clear();
    store.addFiles({a, a});
    EXPECT_EQ(store.items().size(), 3);
    EXPECT_TRUE(captures.isEmpty());
}

// More files than the cap: the front ones stay in drop order, and the one reported is one the
// tray kept, however many were pinned before.
TEST_F(TrayStoreTest, AddingMoreFilesThanTheCapKeepsAndReportsTheFrontOnes)
{
    const struct {
        int pinned;
        int kept;
    } cases[] = {{0, TrayStore::maxItems}, {5, TrayStore::maxItems - 5}, {TrayStore::maxItems, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pinned);
        store.clear();
        captures.clear();
        for (int i = 0; i < c.pinned; ++i) store.insert(textItem(QString::number(i), true));
        QList<QUrl> files;
        for (int i = 0; i < TrayStore::maxItems + 40; ++i) files.append(file(QStringLiteral("%1.txt").arg(i)));

        store.addFiles(files);
        ASSERT_EQ(store.items().size(), std::max(TrayStore::maxItems, c.pinned));
        for (int i = 0; i < c.kept; ++i) EXPECT_EQ(store.items()[i].filePath, files[i].toLocalFile()) << i;
        if (c.kept == 0) {
            EXPECT_TRUE(captures.isEmpty());
            continue;
        }
        ASSERT_EQ(captures.size(), 1);
        EXPECT_EQ(captures.first().filePath, files[c.kept - 1].toLocalFile());
        EXPECT_EQ(captures.first().id, store.items()[c.kept - 1].id) << "the flash shows an item the tray holds";
    }
}

// A file named twice in one list stands where it is named last, as one item.
TEST_F(TrayStoreTest, AFileNamedTwiceStandsWhereItIsNamedLast)
{
    const QUrl a = file("a.txt"), b = file("b.txt");
    store.addFiles({a, b, a});
    EXPECT_EQ(paths(), (QStringList{b.toLocalFile(), a.toLocalFile()}));

    // More than the tray keeps, the first ten named again at the end: they stand there, past
    // the cap, and the cap is filled by the files between.
    QList<QUrl> files;
    for (int i = 0; i < TrayStore::maxItems + 10; ++i) files.append(file(QStringLiteral("f%1.txt").arg(i)));
    files.append(files.mid(0, 10));
    TrayStore fresh(scheduler);
    fresh.addFiles(files);
    ASSERT_EQ(fresh.items().size(), TrayStore::maxItems);
    EXPECT_EQ(fresh.items().first().filePath, files[10].toLocalFile());
    EXPECT_EQ(fresh.items().last().filePath, files[TrayStore::maxItems + 9].toLocalFile());
}

TEST_F(TrayStoreTest, AFolderIsAddedAsAFileItem)
{
    ASSERT_TRUE(QDir(folder.path()).mkdir("Photos"));
    store.addFiles({QUrl::fromLocalFile(folder.filePath("Photos"))});
    ASSERT_EQ(store.items().size(), 1);
    EXPECT_EQ(store.items().first().preview(), QStringLiteral("Photos"));
}

TEST_F(TrayStoreTest, ScreenCapturesAreAddedOncePerKindAndReported)
{
    const QUrl shot = file("Screenshot 1.png", 42);
    store.captureScreenCapture(shot, TrayItemKind::screenshot);
    store.captureScreenCapture(shot, TrayItemKind::screenshot);
    store.captureScreenCapture(shot, TrayItemKind::screenRecording);
    store.captureScreenCapture(shot, TrayItemKind::file);
    store.captureScreenCapture(QUrl::fromLocalFile(folder.filePath("missing.mov")), TrayItemKind::screenRecording);

    ASSERT_EQ(store.items().size(), 2);
    EXPECT_EQ(store.items()[0].kind, TrayItemKind::screenRecording);
    EXPECT_EQ(store.items()[1].kind, TrayItemKind::screenshot);
    EXPECT_EQ(store.items()[1].byteSize, 42);
    ASSERT_EQ(captures.size(), 2);
    EXPECT_EQ(captures[1].id, store.items()[0].id);
}

TEST_F(TrayStoreTest, ARepeatedCaptureMovesTheEntryToTheFrontKeepingItsIdentity)
{
    for (const char* text : {"four", "three", "two", "one"}) ASSERT_TRUE(store.insert(textItem(QLatin1String(text))));
    TrayItem older = store.items()[3];
    store.togglePin(older);
    int published = 0;
    QObject::connect(&store, &TrayStore::itemsChanged, [&] { ++published; });

    EXPECT_EQ(store.insert(textItem(QStringLiteral("one"))), std::nullopt);  // already in front
    EXPECT_EQ(published, 0);

    scheduler.advance(30);
    TrayItem again = textItem(QStringLiteral("four"));
    again.sourceAppName = QStringLiteral("Notes");
    const std::optional<TrayItem> front = store.insert(again);
    ASSERT_TRUE(front);
    EXPECT_EQ(paths(), (QStringList{"four", "one", "two", "three"}));
    const TrayItem& moved = store.items().first();
    EXPECT_EQ(moved.id, older.id);
    EXPECT_TRUE(moved.pinned);
    EXPECT_EQ(moved.sourceAppName, QStringLiteral("Notes"));
    EXPECT_EQ(moved.capturedAt, scheduler.clock().wallNow());
    EXPECT_EQ(published, 1);

    TrayItem sameTextOtherKind = textItem(QStringLiteral("two"));
    sameTextOtherKind.kind = TrayItemKind::link;
    store.insert(sameTextOtherKind);
    EXPECT_EQ(store.items().size(), 5);
}

TEST_F(TrayStoreTest, TheCapDropsTheOldestUnpinnedItem)
{
    store.insert(textItem(QStringLiteral("pinned oldest"), true));
    for (int i = 1; i < TrayStore::maxItems; ++i) store.insert(textItem(QString::number(i)));
    ASSERT_EQ(store.items().size(), TrayStore::maxItems);

    ASSERT_TRUE(store.insert(textItem(QStringLiteral("new"))));
    EXPECT_EQ(store.items().size(), TrayStore::maxItems);
    EXPECT_EQ(store.items().last().text, QStringLiteral("pinned oldest"));
    EXPECT_EQ(paths().indexOf(QStringLiteral("1")), -1);
}

TEST_F(TrayStoreTest, WithOnlyPinnedItemsANewCaptureIsNeitherKeptNorReported)
{
    for (int i = 0; i < TrayStore::maxItems; ++i) store.insert(textItem(QString::number(i), true));
    int published = 0;
    QObject::connect(&store, &TrayStore::itemsChanged, [&] { ++published; });
    const QUrl a = file("a.txt");
    store.addFiles({a});
    EXPECT_EQ(store.insert(textItem(QStringLiteral("new"))), std::nullopt);

    EXPECT_EQ(store.items().size(), TrayStore::maxItems);
    EXPECT_FALSE(paths().contains(a.toLocalFile()));
    EXPECT_TRUE(captures.isEmpty());  // no flash for what the tray did not keep
    EXPECT_EQ(published, 0);
}

TEST_F(TrayStoreTest, RemovingPinningAndClearing)
{
    const TrayItem a = *store.insert(textItem(QStringLiteral("a"), true));
    const TrayItem b = *store.insert(textItem(QStringLiteral("b")));

    store.remove(b);
    store.togglePin(b);  // gone meanwhile: nothing changes
    EXPECT_EQ(paths(), QStringList{"a"});
    store.togglePin(a);
    EXPECT_FALSE(store.items().first().pinned);
    store.togglePin(a);
    store.clear();
    EXPECT_TRUE(store.items().isEmpty());
}

}  // namespace
