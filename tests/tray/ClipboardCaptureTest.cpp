#include "foundation/VirtualScheduler.h"
#include "support/FakeClipboard.h"
#include "tray/ClipboardCapture.h"
#include "tray/TextRecognizer.h"
#include "tray/TrayFolder.h"
#include "tray/TrayStore.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <csignal>

#include <sys/stat.h>

namespace {

using Content = QMap<QString, QByteArray>;

const QString kText = QStringLiteral("text/plain");
const QString kPng = QStringLiteral("image/png");
const QString kUris = QStringLiteral("text/uri-list");

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray smallPicture(QRgb colour, const char* format = "PNG")
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    return encoded(image, format);
}

// Black words on white, large enough for any recogniser.
QByteArray pictureOfWords(const QString& words)
{
    QImage image(520, 90, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, words);
    painter.end();
    return encoded(image, "PNG");
}

class ClipboardCaptureTest : public ::testing::Test {
protected:
    ClipboardCaptureTest()
    {
        store.waitForLoad();
        QObject::connect(&store, &TrayStore::captured, [this](const TrayItem& item) { captures.append(item); });
        capture->sourceApp = [] {
            return CaptureSource{QStringLiteral("org.example.editor"), QStringLiteral("Editor")};
        };
    }

    QString existingFile(const QString& name)
    {
        QFile out(folder.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("x");
        return out.fileName();
    }

    QList<TrayItemKind> kinds() const
    {
        QList<TrayItemKind> result;
        for (const TrayItem& item : store.items()) result.append(item.kind);
        return result;
    }

    QStringList blobs() const { return QDir(blobDir()).entryList(QDir::Files | QDir::Hidden); }
    QString blobDir() const { return folder.filePath(QStringLiteral("blobs")); }

    // The recogniser's jobs end and their results are handed over.
    void finishRecognition()
    {
        ASSERT_TRUE(recognizer.waitForDone(60'000));
        QCoreApplication::sendPostedEvents();
    }

    QTemporaryDir folder;
    VirtualScheduler scheduler;
    TrayStore store{scheduler, folder.path()};
    FakeClipboard clipboard;
    TextRecognizer recognizer;
    std::unique_ptr<ClipboardCapture> capture = std::make_unique<ClipboardCapture>(store, clipboard, recognizer);
    QList<TrayItem> captures;
};

struct RuleCase {
    const char* name;
    Content content;
    QList<TrayItemKind> kinds;  // the tray afterwards, front first
};

// Which copies are filed, and as what. Each copy comes after one plain text already captured.
TEST_F(ClipboardCaptureTest, CaptureRules)
{
    const QString file = existingFile(QStringLiteral("report.pdf"));
    const QByteArray fileUri = QUrl::fromLocalFile(file).toEncoded() + "\r\n";
    const QByteArray missingUri = QUrl::fromLocalFile(folder.filePath(QStringLiteral("gone.pdf"))).toEncoded();
    const QByteArray text = "copied words";
    const int limit = CapturedItems::kMaxTextLength;
    const TrayItemKind before = TrayItemKind::text;
    const RuleCase cases[] = {
        {"plain text", {{kText, text}}, {TrayItemKind::text, before}},
        {"our own marker", {{ClipboardCapture::selfMarkerType, "1"}, {kText, text}}, {before}},
        {"concealed", {{ClipboardCapture::concealedType, ""}, {kText, text}}, {before}},
        {"transient", {{ClipboardCapture::transientType, ""}, {kText, text}}, {before}},
        {"password manager hint", {{ClipboardCapture::passwordManagerHintType, "secret"}, {kText, text}}, {before}},
        {"other hint",
         {{ClipboardCapture::passwordManagerHintType, "plain"}, {kText, text}},
         {TrayItemKind::text, before}},
        {"files before text", {{kUris, fileUri}, {kText, file.toUtf8()}}, {TrayItemKind::file, before}},
        {"missing files fall to text", {{kUris, missingUri}, {kText, text}}, {TrayItemKind::text, before}},
        {"web address list falls to text",
         {{kUris, "https://example.com/"}, {kText, "https://example.com/"}},
         {TrayItemKind::link, before}},
        {"image before text", {{kPng, smallPicture(qRgb(1, 2, 3))}, {kText, text}}, {TrayItemKind::image, before}},
        {"undecodable image falls to text",
         {{kPng, "\x89PNG not really"}, {kText, text}},
         {TrayItemKind::text, before}},
        {"BMP image",
         {{QStringLiteral("image/bmp"), smallPicture(qRgb(4, 5, 6), "BMP")}},
         {TrayItemKind::image, before}},
        {"text at the limit", {{kText, QByteArray(limit, 'a')}}, {TrayItemKind::text, before}},
        {"text over the limit", {{kText, QByteArray(limit + 1, 'a')}}, {before}},
        {"empty clipboard", {}, {before}},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        capture->stop();
        clipboard.copy({});
        store.clear();
        capture->start();
        clipboard.copyText(QStringLiteral("earlier"));
        captures.clear();

        clipboard.copy(c.content);

        EXPECT_EQ(kinds(), c.kinds);
        EXPECT_EQ(captures.size(), c.kinds.size() - 1);
        if (!captures.isEmpty()) {
            EXPECT_EQ(captures.first().id, store.items().first().id);
            EXPECT_EQ(store.items().first().sourceAppName, QStringLiteral("Editor"));
        }
    }
}

// One read of the chosen type per change, and nothing read that is not filed.
TEST_F(ClipboardCaptureTest, ReadsOnlyTheChosenTypeOncePerChange)
{
    capture->start();
    clipboard.reads.clear();
    clipboard.copy({{kPng, smallPicture(qRgb(9, 9, 9))}, {kText, "caption"}, {QStringLiteral("text/html"), "<b>"}});
    EXPECT_EQ(clipboard.reads, (QMap<QString, int>{{kPng, 1}}));

    clipboard.reads.clear();
    clipboard.copy({{ClipboardCapture::concealedType, ""}, {kText, "hunter2"}});
    EXPECT_TRUE(clipboard.reads.isEmpty());
}

// Starting files what is on the clipboard; changes while stopped are not seen, and our own
// writes never count as changes.
TEST_F(ClipboardCaptureTest, StartCapturesTheCurrentContentAndStoppedChangesAreMissed)
{
    clipboard.copyText(QStringLiteral("before start"));
    capture->start();
    ASSERT_EQ(captures.size(), 1);
    EXPECT_EQ(store.items().first().text, QStringLiteral("before start"));
    scheduler.advance(TrayStore::persistDelay);  // the capture is saved, and then nothing polls
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    capture->stop();
    clipboard.copyText(QStringLiteral("while stopped"));
    EXPECT_EQ(store.items().size(), 1);

    auto* own = new QMimeData;
    own->setData(ClipboardCapture::selfMarkerType, "1");
    own->setText(QStringLiteral("copied back"));
    const quint64 count = clipboard.changeCount();
    clipboard.setContent(own);
    EXPECT_EQ(clipboard.changeCount(), count);
}

// Copied files stand in the copy's order, the first in front, and the copy is reported once.
TEST_F(ClipboardCaptureTest, CopiedFilesKeepTheirOrder)
{
    const QStringList files{existingFile("a"), existingFile("b"), existingFile("c")};
    QByteArray list;
    for (const QString& file : files) list += QUrl::fromLocalFile(file).toEncoded() + "\r\n";
    capture->start();
    clipboard.copy({{kUris, list}});

    QStringList paths;
    for (const TrayItem& item : store.items()) paths.append(item.filePath.value_or(QString()));
    EXPECT_EQ(paths, files);
    ASSERT_EQ(captures.size(), 1);
    EXPECT_EQ(captures.first().filePath, files.first());
}

// An image copied again is the same item: moved to the front with its capture time, no second
// blob and no report, and a text beside it is filed on its own.
TEST_F(ClipboardCaptureTest, ARepeatedImageMovesToTheFrontAndItsCaptionIsFiled)
{
    const QByteArray png = smallPicture(qRgb(200, 10, 10));
    capture->start();
    clipboard.copy({{kPng, png}});
    ASSERT_EQ(store.items().size(), 1);
    const TrayItem image = store.items().first();
    EXPECT_EQ(image.contentHash,
              QString::fromLatin1(QCryptographicHash::hash(png, QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(blobs(), QStringList{image.id.toString(QUuid::WithoutBraces).toUpper() + ".png"});
    QFile blob(*image.filePath);
    ASSERT_TRUE(blob.open(QIODevice::ReadOnly));
    EXPECT_EQ(blob.readAll(), png);
    EXPECT_EQ(blob.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    clipboard.copyText(QStringLiteral("in between"));
    scheduler.advance(5);
    captures.clear();
    clipboard.copy({{kPng, png}, {kText, "the caption"}});

    ASSERT_EQ(store.items().size(), 3);
    EXPECT_EQ(store.items()[0].text, QStringLiteral("the caption"));
    EXPECT_EQ(store.items()[1].id, image.id);
    EXPECT_EQ(store.items()[1].capturedAt, image.capturedAt);
    ASSERT_EQ(captures.size(), 1);
    EXPECT_EQ(captures.first().text, QStringLiteral("the caption"));
    EXPECT_EQ(blobs().size(), 1);
}

// Every change a capture makes reaches the index on disk shortly after: a new copy, an image
// copied again (moved to the front) and the words recognised in it.
TEST_F(ClipboardCaptureTest, EveryCaptureIsSavedShortlyAfter)
{
    const auto saved = [this] {
        scheduler.advance(TrayStore::persistDelay);
        store.folder()->waitForWrites();
        TrayStore reopened(scheduler, folder.path());
        reopened.waitForLoad();
        return reopened.items();
    };
    capture->start();

    clipboard.copy({{kPng, pictureOfWords(QStringLiteral("SAVED WORDS"))}});
    clipboard.copyText(QStringLiteral("a text"));
    ASSERT_EQ(saved().size(), 2);
    EXPECT_EQ(saved().first().text, QStringLiteral("a text"));

    clipboard.copy({{kPng, pictureOfWords(QStringLiteral("SAVED WORDS"))}});
    EXPECT_EQ(saved().first().kind, TrayItemKind::image);

    finishRecognition();
    ASSERT_TRUE(saved().first().ocrText);
    EXPECT_TRUE(saved().first().ocrText->contains(QStringLiteral("SAVED")));
}

// A blob that cannot be written makes no image item: the text beside it is filed instead.
TEST_F(ClipboardCaptureTest, AnUnwritableBlobFolderFallsThroughToText)
{
    ASSERT_TRUE(QDir(blobDir()).removeRecursively());
    QFile blocker(blobDir());  // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    capture->start();
    clipboard.copy({{kPng, smallPicture(qRgb(1, 1, 1))}, {kText, "fallback"}});
    EXPECT_EQ(kinds(), QList<TrayItemKind>{TrayItemKind::text});
}

// Words in a copied image are read by the recogniser and found by the tray search.
TEST_F(ClipboardCaptureTest, WordsInACopiedImageBecomeSearchable)
{
    capture->start();
    clipboard.copy({{kPng, pictureOfWords(QStringLiteral("HELLO TRAY 42"))}});
    ASSERT_EQ(store.items().size(), 1);
    EXPECT_FALSE(store.items().first().ocrText);

    finishRecognition();

    ASSERT_TRUE(store.items().first().ocrText) << "recognition found nothing";
    EXPECT_TRUE(store.items().first().ocrText->contains(QStringLiteral("TRAY")))
        << store.items().first().ocrText->toStdString();
    EXPECT_TRUE(store.items().first().matches(QStringLiteral("hello")));
}

// Recognised words for an item that has left the tray, or for a capture that is gone, are dropped.
TEST_F(ClipboardCaptureTest, RecognitionForAGoneItemIsDropped)
{
    capture->start();
    clipboard.copy({{kPng, pictureOfWords(QStringLiteral("GONE BEFORE"))}});
    ASSERT_EQ(store.items().size(), 1);
    store.remove(store.items().first());
    clipboard.copy({{kPng, pictureOfWords(QStringLiteral("CAPTURE ENDS"))}});
    ASSERT_EQ(store.items().size(), 1);
    capture.reset();

    finishRecognition();

    EXPECT_FALSE(store.items().first().ocrText);
}

// Without language data recognition is unavailable: items are filed without words.
TEST_F(ClipboardCaptureTest, WithoutLanguageDataRecognitionIsUnavailable)
{
    QTemporaryDir noData;
    TextRecognizer bare(noData.path());
    ClipboardCapture bareCapture(store, clipboard, bare);
    bareCapture.start();
    clipboard.copy({{kPng, pictureOfWords(QStringLiteral("NO DATA"))}});
    ASSERT_TRUE(bare.waitForDone(60'000));
    QCoreApplication::sendPostedEvents();

    EXPECT_TRUE(bare.isUnavailable());
    ASSERT_EQ(store.items().size(), 1);
    EXPECT_FALSE(store.items().first().ocrText);
}

// A text reader that answers nothing until its gate (a FIFO named where the language data would
// be) is opened and closed, then answers each request with what it was asked: "image", or "file"
// and the file's name.
class GatedReader {
public:
    GatedReader()
    {
        QFile script(program());
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(
            "#!/usr/bin/python3\n"
            "import sys\n"
            "open(sys.argv[2]).read()\n"
            "while True:\n"
            "    header = sys.stdin.buffer.readline()\n"
            "    if not header: break\n"
            "    kind, length = header.split()\n"
            "    body = sys.stdin.buffer.read(int(length))\n"
            "    answer = kind + (b' ' + body if kind == b'file' else b'')\n"
            "    sys.stdout.buffer.write(b'text %d\\n' % len(answer) + answer)\n"
            "    sys.stdout.buffer.flush()\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_EQ(::mkfifo(QFile::encodeName(gate()).constData(), 0600), 0);
    }
    QString program() const { return folder.filePath(QStringLiteral("reader")); }
    QString gate() const { return folder.filePath(QStringLiteral("gate")); }
    void open() const { QFile(gate()).open(QIODevice::WriteOnly); }

private:
    QTemporaryDir folder;
};

// Images copied while the reader is busy wait for it, but only a few with their bytes: the others
// wait as their blobs in the tray, which the reader reads when their turn comes.
TEST_F(ClipboardCaptureTest, ImagesCopiedWhileTheReaderIsBusyWaitAsTheirBlobs)
{
    const GatedReader reader;
    TextRecognizer busy(reader.gate(), &scheduler, reader.program());
    ClipboardCapture busyCapture(store, clipboard, busy);
    busyCapture.start();
    constexpr int kCopies = 40;
    for (int i = 0; i < kCopies; ++i) clipboard.copy({{kPng, smallPicture(qRgb(i, 0, 0))}});
    ASSERT_EQ(store.items().size(), kCopies);
    EXPECT_GT(busy.waitingImageBytes(), 0);
    EXPECT_LE(busy.waitingImageBytes(), TextRecognizer::kMostWaitingImageBytes);

    reader.open();
    ASSERT_TRUE(busy.waitForDone(20'000));
    QCoreApplication::sendPostedEvents();
    // The first image went to the reader at once; a few waited with their bytes.
    int withBytes = 0;
    for (const TrayItem& item : store.items()) {
        ASSERT_TRUE(item.ocrText);
        if (*item.ocrText == QLatin1String("image"))
            ++withBytes;
        else
            EXPECT_EQ(*item.ocrText, "file " + *item.filePath);
    }
    EXPECT_EQ(withBytes, 1 + TextRecognizer::kMostWaitingImages);
}

// Large images wait with their bytes only while those stay under their bound together.
TEST(TextRecognizer, WaitingImagesHoldAtMostTheirBoundInBytes)
{
    const GatedReader reader;
    VirtualScheduler scheduler;
    TextRecognizer recognizer(reader.gate(), &scheduler, reader.program());
    QObject context;
    QStringList heard;
    const qint64 size = TextRecognizer::kMostWaitingImageBytes / 2 - 1;
    for (int i = 0; i < 4; ++i) {
        recognizer.recognize(QByteArray(size, char(i)), QStringLiteral("/image/%1").arg(i), &context,
                             [&](const QString& text) { heard << text; });
    }
    EXPECT_EQ(recognizer.waitingImageBytes(), 2 * size) << "the first is with the reader, two wait with their bytes";
    reader.open();
    ASSERT_TRUE(recognizer.waitForDone(20'000));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(heard, (QStringList{"image", "image", "image", "file /image/3"}));
    EXPECT_EQ(recognizer.waitingImageBytes(), 0);
}

// The language data is kept between jobs a minute after the last request, then let go; a job
// after that loads it again.
TEST(TextRecognizer, LetsGoOfItsLanguageDataAMinuteAfterTheLastRequest)
{
    VirtualScheduler scheduler;
    TextRecognizer recognizer(QString(), &scheduler);
    QObject context;
    QStringList heard;
    const auto read = [&](const QString& words) {
        recognizer.recognize(pictureOfWords(words), QString(), &context, [&](const QString& text) { heard << text; });
        ASSERT_TRUE(recognizer.waitForDone(60'000));
        QCoreApplication::sendPostedEvents();
    };
    read(QStringLiteral("FIRST WORDS"));
    if (recognizer.isUnavailable()) GTEST_SKIP() << "no English language data for Tesseract";
    ASSERT_EQ(heard.size(), 1);
    EXPECT_TRUE(heard.last().contains(QStringLiteral("FIRST")));
    EXPECT_TRUE(recognizer.holdsLanguageData());
    const qint64 reader = recognizer.readerProcessId();
    ASSERT_GT(reader, 0);

    scheduler.advance(45);
    read(QStringLiteral("SECOND WORDS"));  // a use restarts the minute
    scheduler.advance(45);
    ASSERT_TRUE(recognizer.waitForDone(60'000));
    EXPECT_EQ(recognizer.releases(), 0);
    EXPECT_TRUE(recognizer.holdsLanguageData());
    scheduler.advance(16);
    ASSERT_TRUE(recognizer.waitForDone(60'000));
    EXPECT_EQ(recognizer.releases(), 1);
    EXPECT_FALSE(recognizer.holdsLanguageData());
    EXPECT_NE(::kill(pid_t(reader), 0), 0) << "the reader's process ends with the minute";
    scheduler.advance(600);
    EXPECT_EQ(recognizer.releases(), 1) << "nothing waits while nothing is used";

    read(QStringLiteral("THIRD WORDS"));
    ASSERT_EQ(heard.size(), 3);
    EXPECT_TRUE(heard.last().contains(QStringLiteral("THIRD")));
}

// Tesseract never comes into the app: the text reader reads the words, in a process of its own.
TEST(TextRecognizer, ReadsWordsInItsReaderWithoutMappingTesseract)
{
    const auto loaded = [] {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libtesseract");
    };
    TextRecognizer recognizer;
    QObject context;
    QString heard;
    recognizer.recognize(pictureOfWords(QStringLiteral("READ ELSEWHERE")), QString(), &context,
                         [&](const QString& text) { heard = text; });
    ASSERT_TRUE(recognizer.waitForDone(60'000));
    QCoreApplication::sendPostedEvents();
    if (recognizer.isUnavailable()) GTEST_SKIP() << "no Tesseract or no English language data for it";
    EXPECT_TRUE(heard.contains(QStringLiteral("ELSEWHERE"))) << heard.toStdString();
    EXPECT_FALSE(loaded());
    EXPECT_EQ(recognizer.readerProcessId(), 0) << "without a scheduler the reader ends with its job";
}

// A reader that fails loses its job, says so, and is gone; a missing one makes recognition
// unavailable. The scripts stand in for a broken reader.
TEST(TextRecognizer, AReaderThatFailsLosesItsJob)
{
    struct Case {
        const char* name;
        const char* script;  // empty: no reader at that path
        bool hangs;
        bool unavailable;
    };
    const Case cases[] = {
        {"dies during the job", "read request; exit 3", false, false},
        {"crashes", "read request; kill -SEGV $$", false, false},
        {"answers too much", "read request; printf 'text 999999\\n'; exec sleep 600", false, false},
        {"answers what was not asked", "read request; printf 'text 0\\ntext 0\\n'; exec sleep 600", false, false},
        {"answers garbage", "read request; printf 'words without a header\\n'; exec sleep 600", false, false},
        {"hangs", "exec sleep 600", true, false},
        {"is missing", "", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString program = folder.filePath(QStringLiteral("reader"));
        if (*c.script) {
            QFile script(program);
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            script.write(QByteArray("#!/bin/sh\n") + c.script + "\n");
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        }
        VirtualScheduler scheduler;
        TextRecognizer recognizer(QString(), &scheduler, program);
        QObject context;
        QStringList heard;
        recognizer.recognize(pictureOfWords(QStringLiteral("LOST")), QString(), &context,
                             [&](const QString& t) { heard << t; });
        const qint64 pid = recognizer.readerProcessId();
        if (c.hangs) {
            scheduler.advance(TextRecognizer::kJobTimeout - 1);
            EXPECT_FALSE(recognizer.waitForDone(200));
            scheduler.advance(1);
        }
        ASSERT_TRUE(recognizer.waitForDone(10'000));
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(heard.isEmpty());
        EXPECT_EQ(recognizer.isUnavailable(), c.unavailable);
        EXPECT_EQ(recognizer.readerProcessId(), 0);
        if (pid > 0) {
            EXPECT_NE(::kill(pid_t(pid), 0), 0) << "the reader's process is left behind";
        }
    }
}

}  // namespace
