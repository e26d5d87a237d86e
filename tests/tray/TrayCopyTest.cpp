#include "foundation/VirtualScheduler.h"
#include "tray/TrayCopy.h"
#include "tray/TrayStore.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

namespace {

const QString kMarker = QString::fromLatin1(TrayCopy::markerType);

class TrayCopyTest : public ::testing::Test {
protected:
    QString imageFile(const QString& name, const char* format)
    {
        QImage image(7, 5, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = folder.filePath(name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }
    QString plainFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    static TrayItem item(TrayItemKind kind, std::optional<QString> text, std::optional<QString> path = {})
    {
        TrayItem result;
        result.id = QUuid::createUuid();
        result.kind = kind;
        result.text = std::move(text);
        result.filePath = std::move(path);
        return result;
    }
    static QByteArray copiedFiles(const QStringList& paths)
    {
        QByteArray result("copy");
        for (const QString& path : paths) result += '\n' + QUrl::fromLocalFile(path).toEncoded();
        return result;
    }

    QTemporaryDir folder;
};

// What each kind leaves on the clipboard; every layout carries the marker, so the tray never
// captures its own copy again.
TEST_F(TrayCopyTest, OneItemLayoutsReadBack)
{
    const QString png = imageFile("shot.png", "PNG");
    const QString jpeg = imageFile("shot.jpg", "JPEG");
    const QString garbage = plainFile("broken.png", "not an image");
    const QString movie = plainFile("clip.webm", "webm");
    QFile pngFile(png);
    ASSERT_TRUE(pngFile.open(QIODevice::ReadOnly));
    const QByteArray pngBytes = pngFile.readAll();

    struct Case {
        const char* name;
        TrayItem item;
        std::optional<QString> text;
        bool png;           // image/png present and decodes to the picture
        QStringList files;  // text/uri-list and the file manager's list
    };
    const QList<Case> cases{
        {"text", item(TrayItemKind::text, "hello"), "hello", false, {}},
        {"link", item(TrayItemKind::link, "https://example.org"), "https://example.org", false, {}},
        {"colour", item(TrayItemKind::color, "#0A84FF"), "#0A84FF", false, {}},
        {"text without text", item(TrayItemKind::text, std::nullopt), "", false, {}},
        {"png image", item(TrayItemKind::image, {}, png), {}, true, {png}},
        {"jpeg screenshot re-encoded", item(TrayItemKind::screenshot, {}, jpeg), {}, true, {jpeg}},
        {"screenshot that does not decode", item(TrayItemKind::screenshot, {}, garbage), {}, false, {garbage}},
        {"image whose file is gone", item(TrayItemKind::image, {}, folder.filePath("gone.png")), {}, false, {}},
        {"file", item(TrayItemKind::file, {}, garbage), {}, false, {garbage}},
        {"recording", item(TrayItemKind::screenRecording, {}, movie), {}, false, {movie}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QMimeData> data = TrayCopy::one(c.item);
        EXPECT_EQ(data->data(kMarker), QByteArray("1"));
        EXPECT_EQ(data->hasFormat("text/plain"), c.text.has_value());
        if (c.text) {
            EXPECT_EQ(data->text(), *c.text);
        }
        EXPECT_EQ(data->hasFormat("image/png"), c.png);
        if (c.png) {
            const QByteArray bytes = data->data("image/png");
            EXPECT_TRUE(bytes.startsWith("\x89PNG"));
            EXPECT_EQ(QImage::fromData(bytes, "PNG").size(), QSize(7, 5));
            if (c.item.filePath == png) {
                EXPECT_EQ(bytes, pngBytes);  // PNG goes out as read
            }
        }
        QStringList urls;
        for (const QUrl& url : data->urls()) urls.append(url.toLocalFile());
        EXPECT_EQ(urls, c.files);
        EXPECT_EQ(data->data(TrayCopy::copiedFilesType), c.files.isEmpty() ? QByteArray() : copiedFiles(c.files));
    }
}

TEST_F(TrayCopyTest, SeveralItemsGoAsTheirFilesAndTheirTextsJoinedByBlankLines)
{
    const QString blob = imageFile("blob.png", "PNG");
    const QString doc = plainFile("doc.txt", "x");
    const std::unique_ptr<QMimeData> data = TrayCopy::together({
        item(TrayItemKind::text, "first"),
        item(TrayItemKind::image, {}, blob),
        item(TrayItemKind::file, std::nullopt),  // nothing to give: skipped
        item(TrayItemKind::link, "https://example.org"),
        item(TrayItemKind::file, {}, doc),
    });
    ASSERT_TRUE(data);
    EXPECT_EQ(data->data(kMarker), QByteArray("1"));
    EXPECT_EQ(data->text(), QStringLiteral("first\n\nhttps://example.org"));
    EXPECT_EQ(data->urls(), (QList<QUrl>{QUrl::fromLocalFile(blob), QUrl::fromLocalFile(doc)}));
    EXPECT_EQ(data->data(TrayCopy::copiedFilesType), copiedFiles({blob, doc}));
    EXPECT_FALSE(data->hasFormat("image/png"));  // images go back as their files
    EXPECT_EQ(TrayCopy::together({}), nullptr);
}

TEST_F(TrayCopyTest, TheStoreCopiesOntoTheClipboardAndOpensOnlyWebLinksAndFiles)
{
    VirtualScheduler scheduler;
    TrayStore store(scheduler);
    store.copyBack(item(TrayItemKind::link, "https://example.org/a"));
    const QMimeData* onClipboard = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(onClipboard);
    EXPECT_EQ(onClipboard->data(kMarker), QByteArray("1"));
    EXPECT_EQ(onClipboard->text(), QStringLiteral("https://example.org/a"));

    QList<QUrl> opened;
    store.openUrl = [&](const QUrl& url) { opened.append(url); };
    std::unique_ptr<QMimeData> copied;
    store.putOnClipboard = [&](std::unique_ptr<QMimeData> data) { copied = std::move(data); };
    const QString doc = plainFile("doc.txt", "x");
    struct Case {
        TrayItem item;
        std::optional<QUrl> opens;
        bool copies = false;
    };
    const QList<Case> cases{
        {item(TrayItemKind::link, "http://example.org"), QUrl("http://example.org")},
        {item(TrayItemKind::link, "HTTPS://Example.org/x"), QUrl("https://example.org/x")},
        {item(TrayItemKind::link, "file:///etc/passwd"), std::nullopt},
        {item(TrayItemKind::link, "javascript:alert(1)"), std::nullopt},
        {item(TrayItemKind::link, "http://"), std::nullopt},
        {item(TrayItemKind::link, "not a link"), std::nullopt},
        {item(TrayItemKind::file, {}, doc), QUrl::fromLocalFile(doc)},
        {item(TrayItemKind::screenshot, {}), std::nullopt},
        {item(TrayItemKind::text, "https://example.org"), std::nullopt, true},
        {item(TrayItemKind::color, "#FFFFFF"), std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item.text.value_or(c.item.filePath.value_or(QString())).toStdString());
        opened.clear();
        copied.reset();
        store.open(c.item);
        EXPECT_EQ(opened, c.opens ? QList<QUrl>{*c.opens} : QList<QUrl>{});
        EXPECT_EQ(copied != nullptr, c.copies);
        if (c.copies) {
            EXPECT_EQ(copied->text(), *c.item.text);
        }
    }
}

}  // namespace
