#include "x11/IslandOnX11.h"

#include "foundation/VirtualScheduler.h"
#include "platform/Clipboard.h"
#include "platform/linux/QtClipboard.h"
#include "tray/ClipboardCapture.h"
#include "tray/TextRecognizer.h"
#include "tray/TrayStore.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Whether any of Qt's image decoders is loaded in this process.
bool imageDecoderLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

// Another program takes the clipboard with `content` ("type=value" each) and holds it until
// the process object goes.
class ClipboardOwnerProcess {
public:
    explicit ClipboardOwnerProcess(const QStringList& content)
    {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(LUMEVA_CLIPBOARD_OWNER), content);
        owned_ = process_.waitForReadyRead(10'000) && process_.readLine().trimmed() == "owned";
    }
    ~ClipboardOwnerProcess()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished(1000);
    }
    bool owned() const { return owned_; }

private:
    QProcess process_;
    bool owned_ = false;
};

class ClipboardOnX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!IslandOnX11::xServer())
            GTEST_SKIP() << "no private X server: " << IslandOnX11::xServerError().toStdString();
        if (QGuiApplication::platformName() != u"xcb") GTEST_SKIP() << "Qt does not run on X11";
    }

    // Waits for the window system's report of a new owner offering `type` (an owner that quits
    // is a change too).
    static bool changeOffering(QSignalSpy& spy, const Clipboard& clipboard, const QString& type)
    {
        for (int reports = 0; reports < 10; ++reports) {
            if (!spy.isEmpty() && clipboard.formats().contains(type)) return true;
            spy.clear();
            if (!spy.wait(10'000)) return false;
        }
        return false;
    }
};

// A text another program copies reaches the tray through the real clipboard; a copy marked
// secret by a password manager leaves nothing; our own write is not counted as a change. The
// empty clipboard read at the start loads no image decoder.
TEST_F(ClipboardOnX11Test, AnotherProgramsCopyIsCapturedAndASecretOneIsNot)
{
    QtClipboard clipboard;
    VirtualScheduler scheduler;
    QTemporaryDir folder;
    TrayStore store(scheduler, folder.path());
    TextRecognizer recognizer;
    ClipboardCapture capture(store, clipboard, recognizer);
    capture.start();
    QSignalSpy changes(&clipboard, &Clipboard::changed);
    EXPECT_FALSE(imageDecoderLoaded());

    {
        ClipboardOwnerProcess owner({QStringLiteral("text/plain=copied over X11")});
        ASSERT_TRUE(owner.owned());
        ASSERT_TRUE(changeOffering(changes, clipboard, QStringLiteral("text/plain")));
        ASSERT_EQ(store.items().size(), 1);
        EXPECT_EQ(store.items().first().text, QStringLiteral("copied over X11"));
    }

    {
        ClipboardOwnerProcess owner(
            {QStringLiteral("x-kde-passwordManagerHint=secret"), QStringLiteral("text/plain=hunter2")});
        ASSERT_TRUE(owner.owned());
        ASSERT_TRUE(changeOffering(changes, clipboard, ClipboardCapture::passwordManagerHintType));
        EXPECT_EQ(store.items().size(), 1);
    }

    const quint64 count = clipboard.changeCount();
    auto* own = new QMimeData;
    own->setText(QStringLiteral("ours"));
    clipboard.setContent(own);
    QCoreApplication::processEvents();
    EXPECT_EQ(clipboard.changeCount(), count);
    EXPECT_EQ(store.items().size(), 1);
}

// A picture another program copies is offered as the image type it is and becomes an image
// item of the tray.
TEST_F(ClipboardOnX11Test, AnotherProgramsPictureIsCapturedAsAnImage)
{
    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("copied.png"));
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(picture, "PNG"));

    QtClipboard clipboard;
    VirtualScheduler scheduler;
    TrayStore store(scheduler, folder.filePath(QStringLiteral("tray")));
    TextRecognizer recognizer;
    ClipboardCapture capture(store, clipboard, recognizer);
    capture.start();
    QSignalSpy changes(&clipboard, &Clipboard::changed);

    ClipboardOwnerProcess owner({QStringLiteral("image/png<") + picture});
    ASSERT_TRUE(owner.owned());
    ASSERT_TRUE(changeOffering(changes, clipboard, QStringLiteral("image/png")));
    EXPECT_FALSE(clipboard.formats().contains(QStringLiteral("application/x-qt-image")));
    ASSERT_EQ(store.items().size(), 1);
    EXPECT_EQ(store.items().first().kind, TrayItemKind::image);
}

}  // namespace
