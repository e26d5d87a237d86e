#include "platform/UserFile.h"
#include "tray/TrayIndex.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <random>

namespace {

// The app killed outright while it saves, again and again: the index always decodes and holds
// at least the last save the child reported as done; nothing is ever moved aside.
TEST(TrayCrashSafetyTest, KillingTheAppWhileItSavesLeavesAWholeIndexWithTheLastCommit)
{
    QTemporaryDir dir;
    const QString tray = dir.path() + QStringLiteral("/Tray");
    std::mt19937 random(std::random_device{}());
    const unsigned seed = random();
    random.seed(seed);
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::uniform_int_distribution<int> delayMs(0, 30);
    long long lastReported = -1;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        QProcess child;
        child.start(QStringLiteral(LUMEVA_TRAY_SAVE_CHILD), {tray});
        ASSERT_TRUE(child.waitForReadyRead(10000)) << child.readAllStandardError().toStdString();
        QThread::msleep(static_cast<unsigned long>(delayMs(random)));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(10000));

        // Every whole line is a save that was on disk before it was printed.
        const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {  // the text after the last line feed is cut off
            bool ok = false;
            const long long reported = lines[i].toLongLong(&ok);
            if (ok) lastReported = reported;
        }
        QFile index(tray + QStringLiteral("/index.json"));
        ASSERT_TRUE(index.open(QIODevice::ReadOnly));
        const TrayIndex::Decoded decoded = TrayIndex::decode(index.readAll());
        ASSERT_TRUE(decoded.items) << decoded.error.toStdString();
        ASSERT_FALSE(decoded.items->isEmpty());
        EXPECT_GE(decoded.items->first().text.value_or(QString()).toLongLong(), lastReported);
        EXPECT_TRUE(QDir(tray).entryList({QStringLiteral("index.json.rejected-*")}).isEmpty());
        // A kill leaves one half-saved temporary at most; the next start keeps it while another
        // instance could still be writing it.
        const QString temporaries = QStringLiteral("index.json") + QLatin1String(UserFile::temporaryMarker) + u'*';
        EXPECT_LE(QDir(tray).entryList({temporaries}, QDir::Files).size(), round + 1);
    }
    EXPECT_GT(lastReported, 8);
}

}  // namespace
