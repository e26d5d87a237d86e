#include "foundation/VirtualScheduler.h"
#include "tray/TrayFolder.h"
#include "tray/TrayIndex.h"
#include "tray/TrayStore.h"
#include "support/FifoWatchdog.h"
#include "support/PathsThatAreNoFile.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <future>
#include <mutex>

#include <unistd.h>

namespace {

class TrayStorePersistenceTest : public ::testing::Test {
protected:
    QString trayPath() const { return dir.path() + QStringLiteral("/Halvern/Tray"); }
    QString indexPath() const { return trayPath() + QStringLiteral("/index.json"); }
    QString blobsPath() const { return trayPath() + QStringLiteral("/blobs"); }

    // A store as the app has it once started: its index read.
    std::unique_ptr<TrayStore> openStore()
    {
        auto store = std::make_unique<TrayStore>(scheduler, trayPath());
        store->waitForLoad();
        return store;
    }

    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The texts (or paths) of the index on disk, newest first; "rejected" when it does not decode.
    QStringList onDisk() const
    {
        const TrayIndex::Decoded decoded = TrayIndex::decode(read(indexPath()));
        if (!decoded.items) return {QStringLiteral("rejected")};
        QStringList result;
        for (const TrayItem& item : *decoded.items)
            result.append(item.text.value_or(item.filePath.value_or(QString())));
        return result;
    }

    QStringList rejectedFiles() const
    {
        return QDir(trayPath()).entryList({QStringLiteral("index.json.rejected-*")}, QDir::Files);
    }

    static TrayItem textItem(const QString& text, bool pinned = false)
    {
        TrayItem item;
        item.id = QUuid::createUuid();
        item.kind = TrayItemKind::text;
        item.text = text;
        item.pinned = pinned;
        return item;
    }

    // An image item whose blob was written first, as a capture does.
    TrayItem imageItem(TrayStore& store)
    {
        TrayItem item;
        item.id = QUuid::createUuid();
        item.kind = TrayItemKind::image;
        item.filePath = store.folder()->writeBlob(item.id, QByteArray("\x89PNG\r\n\x1a\n", 8));
        EXPECT_TRUE(item.filePath);
        return item;
    }

    QTemporaryDir dir;
    VirtualScheduler scheduler;
};

TEST_F(TrayStorePersistenceTest, TheFolderIsPrivateAndSavedItemsComeBackNewestFirst)
{
    auto store = openStore();
    store->insert(textItem(QStringLiteral("first")));
    store->schedulePersist();
    const TrayItem image = imageItem(*store);
    store->insert(image);
    store->insert(textItem(QStringLiteral("second")));
    store->schedulePersist();
    store->flushPendingSave();

    // 0700 and 0600: nothing for the group or others (Qt's "User" bits are the owner's too).
    using P = QFileDevice;
    const QFileDevice::Permissions file = P::ReadOwner | P::WriteOwner | P::ReadUser | P::WriteUser;
    const QFileDevice::Permissions folder = file | P::ExeOwner | P::ExeUser;
    EXPECT_EQ(QFile::permissions(trayPath()), folder);
    EXPECT_EQ(QFile::permissions(blobsPath()), folder);
    EXPECT_EQ(QFile::permissions(indexPath()), file);
    EXPECT_EQ(QFile::permissions(*image.filePath), file);

    store.reset();
    auto reopened = openStore();
    ASSERT_EQ(reopened->items().size(), 3);
    EXPECT_EQ(reopened->items()[0].text, QStringLiteral("second"));
    EXPECT_EQ(reopened->items()[1].id, image.id);
    EXPECT_EQ(reopened->items()[2].text, QStringLiteral("first"));
}

// The index is read aside: what is captured before its items arrive stays in front of them (a
// stored entry it repeats goes), and no save is written until they are in, so that none can
// stand for the index without them.
TEST_F(TrayStorePersistenceTest, WhatIsCapturedWhileTheIndexIsReadStaysInFrontAndTheSaveWaitsForIt)
{
    {
        auto earlier = openStore();
        earlier->insert(textItem(QStringLiteral("stored")));
        earlier->insert(textItem(QStringLiteral("copied again")));
        earlier->schedulePersist();
    }
    const QStringList stored = onDisk();
    ASSERT_EQ(stored, (QStringList{"copied again", "stored"}));

    auto store = std::make_unique<TrayStore>(scheduler, trayPath());
    QList<QList<TrayItem>> announced;
    QObject::connect(store.get(), &TrayStore::itemsChanged,
                     [&](const QList<TrayItem>& items) { announced.append(items); });
    store->load();
    EXPECT_TRUE(store->isLoading());
    EXPECT_TRUE(store->items().isEmpty()) << "the index's items arrive on a later turn";

    store->insert(textItem(QStringLiteral("captured")));
    store->insert(textItem(QStringLiteral("copied again")));
    store->schedulePersist();
    scheduler.advance(1);
    store->folder()->waitForWrites();
    EXPECT_EQ(onDisk(), stored) << "a save before the index is in would drop what it holds";
    EXPECT_TRUE(store->hasPendingSave());

    ASSERT_TRUE(QTest::qWaitFor([&] { return store->isLoaded(); }, 5000));
    const QStringList joined{"copied again", "captured", "stored"};
    ASSERT_FALSE(announced.isEmpty());
    QStringList shown;
    for (const TrayItem& item : announced.last()) shown.append(*item.text);
    EXPECT_EQ(shown, joined);

    scheduler.advance(TrayStore::persistDelay);
    store->folder()->waitForWrites();
    EXPECT_EQ(onDisk(), joined);
    EXPECT_FALSE(store->hasPendingSave());
}

// Quitting before the index's items arrived (or before its read began) still saves them with
// what was captured; a store that changed nothing writes nothing.
TEST_F(TrayStorePersistenceTest, ASaveOwedAtQuitBeforeTheIndexArrivedHoldsItsItems)
{
    for (const bool readBegun : {true, false}) {
        SCOPED_TRACE(readBegun ? "read begun" : "read not begun");
        QDir(trayPath()).removeRecursively();
        {
            auto earlier = openStore();
            earlier->insert(textItem(QStringLiteral("stored")));
            earlier->schedulePersist();
        }
        std::atomic<int> writes = 0;
        {
            TrayStore untouched(scheduler, trayPath());
            untouched.folder()->beforeWrite = [&](std::uint64_t) { ++writes; };
            if (readBegun) untouched.load();
        }
        EXPECT_EQ(writes, 0);

        auto store = std::make_unique<TrayStore>(scheduler, trayPath());
        if (readBegun) store->load();
        store->insert(textItem(QStringLiteral("captured")));
        store->schedulePersist();
        store.reset();
        EXPECT_EQ(onDisk(), (QStringList{"captured", "stored"}));
    }
}

TEST_F(TrayStorePersistenceTest, ARejectedIndexIsKeptAsideAndNeverOverwritten)
{
    const QByteArray original = "[{\"id\":\"not-a-uuid\",\"kind\":\"text\",\"text\":\"precious\"}]";
    write(indexPath(), original);

    auto store = openStore();
    EXPECT_TRUE(store->items().isEmpty());
    EXPECT_FALSE(QFile::exists(indexPath()));
    ASSERT_EQ(rejectedFiles().size(), 1);

    store->insert(textItem(QStringLiteral("new")));
    store->schedulePersist();
    scheduler.advance(1);
    store->flushPendingSave();
    store.reset();
    EXPECT_EQ(onDisk(), QStringList{"new"});

    // The next start loads the new index and leaves the kept file alone.
    auto reopened = openStore();
    EXPECT_EQ(reopened->items().size(), 1);
    ASSERT_EQ(rejectedFiles().size(), 1);
    EXPECT_EQ(read(trayPath() + u'/' + rejectedFiles().first()), original);
}

TEST_F(TrayStorePersistenceTest, ABurstWritesOnceAtPointFourSecondsAfterItsLastChange)
{
    auto store = openStore();
    std::atomic<int> writes = 0;
    store->folder()->beforeWrite = [&](std::uint64_t) { ++writes; };

    for (const char* text : {"a", "b", "c"}) {
        store->insert(textItem(QLatin1String(text)));
        store->schedulePersist();
        scheduler.advance(0.2);
    }
    // The last change was at 0.4 s; its save is due at 0.8 s.
    scheduler.advance(0.19);
    store->folder()->waitForWrites();
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(store->hasPendingSave());

    scheduler.advance(0.02);
    store->folder()->waitForWrites();
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(onDisk(), (QStringList{"c", "b", "a"}));
    EXPECT_EQ(scheduler.pendingCount(), 0u);  // idle afterwards
}

TEST_F(TrayStorePersistenceTest, ASlowEarlierWriteNeverLandsAfterALaterOne)
{
    auto store = openStore();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> firstStarted;
    std::mutex mutex;
    std::vector<std::uint64_t> written;
    store->folder()->beforeWrite = [&](std::uint64_t generation) {
        if (generation == 1) {
            firstStarted.set_value();
            released.wait();
        }
        std::lock_guard lock(mutex);
        written.push_back(generation);
    };

    store->insert(textItem(QStringLiteral("old")));
    store->persistNow();
    firstStarted.get_future().wait();  // the first write is under way and stuck
    store->insert(textItem(QStringLiteral("newer")));
    store->persistNow();
    store->insert(textItem(QStringLiteral("newest")));
    store->persistNow();
    release.set_value();
    store->flushPendingSave();

    // The snapshot overtaken while it waited is skipped; the newest lands last.
    EXPECT_EQ(written, (std::vector<std::uint64_t>{1, 3}));
    EXPECT_EQ(onDisk(), (QStringList{"newest", "newer", "old"}));
}

TEST_F(TrayStorePersistenceTest, APendingSaveIsWrittenAtStopAndWhenTheStoreGoes)
{
    auto store = openStore();
    store->insert(textItem(QStringLiteral("at stop")));
    store->schedulePersist();
    store->flushPendingSave();  // what stop, quit and SIGTERM call
    EXPECT_EQ(onDisk(), QStringList{"at stop"});
    EXPECT_FALSE(store->hasPendingSave());

    store->insert(textItem(QStringLiteral("at exit")));
    store->schedulePersist();
    store.reset();
    EXPECT_EQ(onDisk(), (QStringList{"at exit", "at stop"}));
}

TEST_F(TrayStorePersistenceTest, TheDemoWritesNothingAndKeepsWhatWasCapturedMeanwhile)
{
    {
        auto store = openStore();
        store->insert(textItem(QStringLiteral("real")));
        store->persistNow();
    }
    const QByteArray before = read(indexPath());
    auto store = openStore();
    int reported = 0;
    QObject::connect(store.get(), &TrayStore::captured, [&] { ++reported; });
    store->injectPreview();
    store->injectPreview();  // a second call keeps the first backup
    ASSERT_EQ(store->items().size(), 7);
    EXPECT_EQ(store->items()[1].text, QStringLiteral("https://lumeva.app/changelog"));
    EXPECT_EQ(store->items()[0].sourceBundleID, QStringLiteral("com.figma.Desktop"));
    // The sample screenshot and recording are named where only the user can write, never in a
    // shared folder where anyone could put a file under their name.
    for (const qsizetype sample : {4, 5}) {
        const std::optional<QString> path = store->items()[sample].filePath;
        ASSERT_TRUE(path);
        const QFileInfo folder(QFileInfo(*path).absolutePath());
        EXPECT_EQ(folder.absoluteFilePath(), QFileInfo(indexPath()).absolutePath());
        EXPECT_EQ(folder.ownerId(), ::getuid());
        EXPECT_EQ(folder.permissions().toInt() & 0x0077, 0) << "neither the group nor others may write there";
    }

    QTemporaryDir files;
    QFile(files.filePath("copied.txt")).open(QIODevice::WriteOnly);
    store->addFiles({QUrl::fromLocalFile(files.filePath("copied.txt"))});
    store->insert(textItem(QStringLiteral("copied during the demo")));
    store->togglePin(store->items()[2]);
    store->persistNow();
    scheduler.advance(5);
    store->flushPendingSave();
    EXPECT_EQ(read(indexPath()), before);
    EXPECT_EQ(store->items().size(), 7);  // the samples stay as shown
    EXPECT_EQ(reported, 1);

    store->endPreview();
    ASSERT_EQ(store->items().size(), 3);
    EXPECT_EQ(store->items()[0].text, QStringLiteral("copied during the demo"));
    EXPECT_EQ(store->items()[2].text, QStringLiteral("real"));
    scheduler.advance(TrayStore::persistDelay);
    store->flushPendingSave();
    EXPECT_EQ(onDisk().size(), 3);
}

struct CapCase {
    const char* name;
    bool othersPinned;
    bool newKept;
};

TEST_F(TrayStorePersistenceTest, TheCapTakesTheOldestUnpinnedItemWithItsBlob)
{
    const QList<CapCase> cases{
        {"60 unpinned + 1: the oldest goes", false, true},
        {"60 pinned + 1: the new capture goes at once", true, false},
    };
    for (const CapCase& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(trayPath()).removeRecursively();
        auto store = openStore();
        QList<TrayItem> images;
        for (int i = 0; i < TrayStore::maxItems; ++i) {
            TrayItem image = imageItem(*store);
            image.pinned = c.othersPinned;
            ASSERT_TRUE(store->insert(image));
            images.append(image);
        }
        const TrayItem extra = imageItem(*store);
        const std::optional<TrayItem> inserted = store->insert(extra);

        EXPECT_EQ(inserted.has_value(), c.newKept);
        EXPECT_EQ(store->items().size(), TrayStore::maxItems);
        EXPECT_EQ(QFile::exists(*extra.filePath), c.newKept);
        EXPECT_EQ(QFile::exists(*images.first().filePath), !c.newKept);  // the oldest
        EXPECT_TRUE(QFile::exists(*images.last().filePath));
    }
}

TEST_F(TrayStorePersistenceTest, OnlyAnImagesOwnBlobIsEverDeleted)
{
    auto made = openStore();
    const TrayItem own = imageItem(*made);
    const TrayItem other = imageItem(*made);
    made.reset();
    QTemporaryDir outside;
    const QString outsideFile = outside.filePath("keep.png");
    write(outsideFile, "outside");

    struct Trap {
        QUuid id;
        QString path;
        QString survivor;  // the file that must still be there
    };
    const QUuid linkId = QUuid::createUuid();
    const QString link = blobsPath() + u'/' + linkId.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png");
    ASSERT_TRUE(QFile::link(outsideFile, link));
    const QUuid prefixId = QUuid::createUuid();
    const QString prefixTrap =
        trayPath() + QStringLiteral("/blobs-old/") + prefixId.toString(QUuid::WithoutBraces).toUpper() + ".png";
    write(prefixTrap, "old");
    const QList<Trap> traps{
        {prefixId, prefixTrap, prefixTrap},
        {QUuid::createUuid(), blobsPath() + QStringLiteral("/../index.json"), indexPath()},
        {linkId, link, outsideFile},
        {QUuid::createUuid(), *other.filePath, *other.filePath},  // another item's blob
        {QUuid::createUuid(), outsideFile, outsideFile},
    };
    QByteArray index = "[";
    const auto entry = [](const QUuid& id, const QString& path) {
        return QByteArray("{\"id\":\"") + id.toString(QUuid::WithoutBraces).toUpper().toLatin1() +
               "\",\"kind\":\"image\",\"capturedAt\":1,\"byteSize\":1,\"filePath\":\"" + path.toUtf8() + "\"},";
    };
    for (const Trap& trap : traps) index += entry(trap.id, trap.path);
    index += entry(own.id, *own.filePath);
    index.chop(1);
    write(indexPath(), index + "]");

    auto store = openStore();
    ASSERT_EQ(store->items().size(), traps.size() + 1);
    for (const TrayItem& item : store->items()) store->remove(item);
    store->clear();
    for (const Trap& trap : traps) EXPECT_TRUE(QFile::exists(trap.survivor)) << trap.path.toStdString();
    EXPECT_FALSE(QFile::exists(*own.filePath));
}

// A FIFO, or a link that loops, where the index belongs: the tray starts at once and empty, and
// never saves over it.
TEST_F(TrayStorePersistenceTest, AnIndexPathThatIsNoFileIsNeitherWaitedOnNorReplaced)
{
    for (const PathThatIsNoFile& c : pathsThatAreNoFile()) {
        SCOPED_TRACE(c.name);
        QDir(trayPath()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(trayPath()));
        c.make(indexPath());
        {
            FifoWatchdog watchdog(indexPath());
            QElapsedTimer timer;
            timer.start();
            auto store = openStore();
            EXPECT_LT(timer.elapsed(), 1000);
            EXPECT_TRUE(store->items().isEmpty());
            store->insert(textItem(QStringLiteral("new")));
            store->schedulePersist();
            store->flushPendingSave();
        }
        EXPECT_EQ(typeAt(indexPath()), c.type);
    }
}

// The disk fills up while the tray saves: the index keeps what it last held, whole, and the
// first save with room again writes everything.
TEST_F(TrayStorePersistenceTest, AFullDiskLeavesTheLastIndexWholeUntilThereIsRoom)
{
    auto store = openStore();
    store->insert(textItem(QStringLiteral("kept")));
    store->schedulePersist();
    store->flushPendingSave();
    store->folder()->waitForWrites();
    const QByteArray before = read(indexPath());
    ASSERT_FALSE(before.isEmpty());
    {
        FileSizeLimit limit(16);
        ASSERT_TRUE(limit.active());
        store->insert(textItem(QStringLiteral("waiting")));
        store->schedulePersist();
        store->flushPendingSave();
        store->folder()->waitForWrites();
    }
    EXPECT_EQ(read(indexPath()), before);
    EXPECT_EQ(QDir(trayPath()).entryList(QDir::Files | QDir::Hidden), QStringList{"index.json"});

    store->insert(textItem(QStringLiteral("later")));
    store->schedulePersist();
    store->flushPendingSave();
    store->folder()->waitForWrites();
    EXPECT_EQ(onDisk(), (QStringList{"later", "waiting", "kept"}));
}

}  // namespace
