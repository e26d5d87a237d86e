#include "core/AppServices.h"

#include "support/FakeClipboard.h"
#include "support/SettingsFixture.h"
#include "tray/ClipboardCapture.h"
#include "tray/TextRecognizer.h"
#include "tray/TrayStore.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>

namespace {

// The tray's capture services as the app runs them: copies and screenshots reach the tray
// while their settings are on, and the words in a screenshot become its recognised text.
class TrayCaptureServicesTest : public ::testing::Test, protected SettingsFixture {
protected:
    TrayCaptureServicesTest()
    {
        QDir(dir.path()).mkpath("Shots");
        settings.defaults().setValue("screenshotFolder", dir.filePath("Shots"));
        settings.setShelfEnabled(true);
        settings.setClipboardCaptureEnabled(true);
        settings.setScreenCaptureTrayEnabled(true);
    }

    AppServices::Platform platform()
    {
        AppServices::Platform p{&state, true, [] { return false; }};
        p.clipboard = &clipboard;
        return p;
    }

    SettingsStore state{dir.filePath("state.ini")};
    FakeClipboard clipboard;
    AppServices services{settings, scheduler, platform()};
};

// A picture with words in it, as a screenshot tool would encode it.
QByteArray pictureOfWords(const QString& words)
{
    QImage shot(900, 160, QImage::Format_RGB32);
    shot.fill(Qt::white);
    QPainter painter(&shot);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(64);
    painter.setFont(font);
    painter.drawText(shot.rect(), Qt::AlignCenter, words);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    shot.save(&buffer, "PNG");
    return png;
}

TEST_F(TrayCaptureServicesTest, ScreenshotsGainTheirWordsAndCopiesFollowTheSetting)
{
    services.start();
    scheduler.runPending();
    EXPECT_TRUE(services.clipboardCapture().isRunning());

    const QByteArray picture = pictureOfWords(QStringLiteral("INVOICE 2025"));
    // Written in one go, and as ImageMagick writes: the file made and closed empty, then opened
    // again for the picture. Each writer's steps reach the app as they happen.
    const struct {
        const char* writer;
        QList<QByteArray> writes;
    } writers[] = {
        {"in one go", {picture}},
        {"made empty first", {QByteArray(), picture}},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.writer);
        services.shelf().clear();
        const QString name = QStringLiteral("Shots/Screenshot %1.png").arg(QString::fromUtf8(w.writer));
        for (const QByteArray& bytes : w.writes) {
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            file.close();
            QCoreApplication::processEvents();
        }

        ASSERT_EQ(services.shelf().items().size(), 1);
        EXPECT_EQ(services.shelf().items().first().kind, TrayItemKind::screenshot);
        ASSERT_TRUE(services.textRecognizer().waitForDone(60'000));
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(services.shelf().items().first().ocrText);
        EXPECT_TRUE(services.shelf().items().first().matches(QStringLiteral("invoice")));
    }

    clipboard.copyText(QStringLiteral("copied while on"));
    EXPECT_EQ(services.shelf().items().size(), 2);
    settings.setClipboardCaptureEnabled(false);
    scheduler.runPending();
    clipboard.copyText(QStringLiteral("copied while off"));
    EXPECT_EQ(services.shelf().items().size(), 2);
    EXPECT_EQ(services.shelf().items().first().text, QStringLiteral("copied while on"));
}

}  // namespace
