#include "shell/tray/TrayMultiDragSource.h"

#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "support/AppModelHarness.h"
#include "support/SettingsFixture.h"
#include "tray/TrayThumbnails.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TrayItem fileItem(const QString& path, TrayItemKind kind = TrayItemKind::file)
{
    TrayItem item;
    item.id = QUuid::createUuid();
    item.kind = kind;
    item.filePath = path;
    return item;
}

TrayItem textItem(std::optional<QString> text, TrayItemKind kind = TrayItemKind::text)
{
    TrayItem item;
    item.id = QUuid::createUuid();
    item.kind = kind;
    item.text = std::move(text);
    return item;
}

bool isRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 110 && qBlue(c) < 110; }

}  // namespace

TEST(TrayDrag, APressBecomesADragOnlyBeyondFourPoints)
{
    const struct {
        QPointF to;
        bool drags;
    } cases[] = {
        {{4, 0}, false}, {{0, -4}, false}, {{4.1, 0}, true}, {{2.9, 2.9}, true}, {{2.8, 2.8}, false}, {{0, 0}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrayDrag::movedFarEnough({10, 10}, QPointF(10, 10) + c.to), c.drags) << c.to.x() << "," << c.to.y();
    }
}

TEST(TrayDrag, FilesGoInOrderElseTheTextsJoinedByABlankLine)
{
    const TrayItem a = fileItem("/home/ada/a.png", TrayItemKind::screenshot);
    const TrayItem b = fileItem("/home/ada/b c.pdf");
    const struct {
        const char* name;
        QList<TrayItem> items;
        QList<QUrl> files;
        QString text;
    } cases[] = {
        {"files in drag order",
         {b, a},
         {QUrl::fromLocalFile(b.filePath.value()), QUrl::fromLocalFile(a.filePath.value())},
         {}},
        {"a file among texts: the file alone",
         {textItem("one"), a, textItem("two")},
         {QUrl::fromLocalFile(*a.filePath)},
         {}},
        {"texts", {textItem("a"), textItem(std::nullopt, TrayItemKind::image), textItem("b")}, {}, "a\n\nb"},
        {"a colour", {textItem("#F34B38", TrayItemKind::color)}, {}, "#F34B38"},
        {"nothing", {textItem(std::nullopt, TrayItemKind::image)}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TrayDrag::Payload payload = TrayDrag::payload(c.items);
        EXPECT_EQ(payload.files, c.files);
        EXPECT_EQ(payload.text, c.text);
        EXPECT_EQ(payload.isEmpty(), c.files.isEmpty() && c.text.isEmpty());
        const std::unique_ptr<QMimeData> data = payload.mimeData();
        if (!c.files.isEmpty()) {
            EXPECT_EQ(data->urls(), c.files);
            EXPECT_TRUE(data->hasFormat("text/uri-list"));
        } else if (!c.text.isEmpty()) {
            EXPECT_EQ(data->text(), c.text);
            EXPECT_FALSE(data->hasUrls());
        }
    }
}

TEST(TrayDrag, TheImageFansTheCardsAndBadgesTheLastWithTheCount)
{
    const struct {
        int count;
        QList<QRect> frames;
    } cases[] = {
        {1, {QRect(0, 0, 84, 72)}},
        {3, {QRect(0, 0, 84, 72), QRect(12, 8, 84, 72), QRect(24, 16, 64, 64)}},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < c.count; ++i) EXPECT_EQ(TrayDrag::stackFrame(i, c.count), c.frames[i]) << c.count << i;
    }

    // The badge is a circle 10 wider than its label, at least 20, 1 from the top and right.
    const QFont font = IslandLabel::font(TrayDrag::badgeFontSize, QFont::Bold);
    const QRectF three = TrayDrag::badgeRect("3");
    EXPECT_EQ(three.size(), QSizeF(20, 20));
    EXPECT_EQ(three.topRight(), QPointF(63, 1));
    const QRectF hundred = TrayDrag::badgeRect("100");
    EXPECT_GT(hundred.width(), 20);
    EXPECT_DOUBLE_EQ(hundred.width(), QFontMetricsF(font).horizontalAdvance("100") + 10);

    SettingsFixture f;
    TrayThumbnails thumbnails(f.scheduler);
    const QList<TrayItem> shots{fileItem("/a/1.png", TrayItemKind::screenshot),
                                fileItem("/a/2.png", TrayItemKind::screenshot),
                                fileItem("/a/3.png", TrayItemKind::screenshot)};
    const QImage image = TrayDrag::dragImage(shots, thumbnails);
    ASSERT_EQ(image.size(), QSize(96, 80));
    // Beside the digit, inside the circle.
    const QPointF badge = TrayDrag::badgeRect("3").center() + QPointF(24 - 7, 16);
    EXPECT_TRUE(isRed(image.pixel(badge.toPoint())));
    EXPECT_FALSE(isRed(image.pixel(30, 50)));

    const QImage text = TrayDrag::dragImage({textItem("a")}, thumbnails);
    EXPECT_EQ(text.size(), QSize(64, 64));
    EXPECT_TRUE(TrayDrag::dragImage({textItem(std::nullopt)}, thumbnails).isNull());
}

TEST(TrayDrag, APreviewCardShowsTheCachedPictureElseAnEmptyCard)
{
    SettingsFixture f;
    TrayThumbnails thumbnails(f.scheduler);
    QTemporaryDir dir;
    QImage picture(300, 100, QImage::Format_RGB32);
    picture.fill(QColor(20, 120, 240));
    const QString path = dir.filePath("wide.png");
    ASSERT_TRUE(picture.save(path));
    const TrayItem shot = fileItem(path, TrayItemKind::screenshot);

    const QImage empty = TrayDrag::previewCard(shot, thumbnails);
    EXPECT_EQ(empty.size(), QSize(84, 72));
    EXPECT_EQ(empty.pixel(5, 60), QColor::fromRgbF(0.12f, 0.12f, 0.12f).rgb()) << "not decoded by the drag";

    bool done = false;
    thumbnails.load(path, nullptr, [&](const std::optional<QImage>&) { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10'000));
    const QImage filled = TrayDrag::previewCard(shot, thumbnails);
    EXPECT_EQ(QColor(filled.pixel(42, 36)), QColor(20, 120, 240));
    EXPECT_EQ(QColor(filled.pixel(4, 36)), QColor(20, 120, 240)) << "the picture fills the card, cropped";
    EXPECT_EQ(qAlpha(filled.pixel(0, 0)), 0) << "rounded corners";
}

namespace {

class TrayMultiDragSourceTest : public ::testing::Test {
protected:
    TrayMultiDragSourceTest()
    {
        Haptics::install(&f.settings, &haptics);
        parent.resize(200, 200);
        source = new TrayMultiDragSource(
            thumbnails, [this] { return items; }, [this](bool ctrl) { clicks.push_back(ctrl); },
            [this] { ++dragsDone; }, &parent);
        source->setGeometry(0, 0, 132, 140);
        source->setDragRunner([this](std::unique_ptr<QMimeData> data, const QImage& image, const QPoint&) {
            dragged.emplace_back(std::move(data));
            dragImages.push_back(image);
            return answer;
        });
        parent.show();
    }
    ~TrayMultiDragSourceTest() override { Haptics::install(nullptr, nullptr); }

    void send(QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton,
              Qt::KeyboardModifiers modifiers = {})
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, at, at, source->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button,
                          held, modifiers);
        QApplication::sendEvent(source, &event);
    }

    SettingsFixture f;
    RecordingHaptics haptics;
    TrayThumbnails thumbnails{f.scheduler};
    QWidget parent;
    TrayMultiDragSource* source = nullptr;
    QList<TrayItem> items{fileItem("/a/1.png"), fileItem("/a/2.png")};
    std::vector<bool> clicks;
    int dragsDone = 0;
    Qt::DropAction answer = Qt::CopyAction;
    std::vector<std::unique_ptr<QMimeData>> dragged;
    std::vector<QImage> dragImages;
};

}  // namespace

TEST_F(TrayMultiDragSourceTest, AShortPressIsAClickWithCtrlReadAtRelease)
{
    send(QEvent::MouseButtonPress, {20, 20});
    send(QEvent::MouseMove, {24, 20});
    send(QEvent::MouseButtonRelease, {24, 20}, Qt::LeftButton, Qt::ControlModifier);
    // Ctrl held at the press only counts for nothing.
    send(QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton, Qt::ControlModifier);
    send(QEvent::MouseButtonRelease, {20, 20});
    EXPECT_EQ(clicks, std::vector<bool>({true, false}));
    EXPECT_TRUE(dragged.empty());
    EXPECT_FALSE(source->isPressed());
}

TEST_F(TrayMultiDragSourceTest, MovingFurtherDragsOnceAndOnlyACopyEndsIt)
{
    send(QEvent::MouseButtonPress, {20, 20});
    send(QEvent::MouseMove, {24.1, 20});
    send(QEvent::MouseMove, {60, 60});
    send(QEvent::MouseButtonRelease, {60, 60});
    ASSERT_EQ(dragged.size(), 1u);
    EXPECT_EQ(dragged[0]->urls(), QList<QUrl>({QUrl::fromLocalFile("/a/1.png"), QUrl::fromLocalFile("/a/2.png")}));
    // The second card, badged and smaller, lies within the first one's bounds.
    EXPECT_EQ(dragImages[0].size(), QSize(84, 72));
    EXPECT_TRUE(isRed(dragImages[0].pixel(TrayDrag::badgeRect("2").center().toPoint() + QPoint(12 - 7, 8))));
    EXPECT_TRUE(clicks.empty()) << "a drag is no click";
    EXPECT_EQ(dragsDone, 0) << "reported on a later turn";
    QCoreApplication::processEvents();
    EXPECT_EQ(dragsDone, 1);
    EXPECT_EQ(haptics.ticks(), 1);

    // Refused or dropped nowhere: nothing follows.
    answer = Qt::IgnoreAction;
    send(QEvent::MouseButtonPress, {20, 20});
    send(QEvent::MouseMove, {40, 20});
    send(QEvent::MouseButtonRelease, {40, 20});
    QCoreApplication::processEvents();
    EXPECT_EQ(dragged.size(), 2u);
    EXPECT_EQ(dragsDone, 1);
    EXPECT_EQ(haptics.ticks(), 1);
}

TEST_F(TrayMultiDragSourceTest, NothingToDragEndsThePressSilently)
{
    items = {textItem(std::nullopt, TrayItemKind::image)};
    send(QEvent::MouseButtonPress, {20, 20});
    send(QEvent::MouseMove, {40, 20});
    send(QEvent::MouseButtonRelease, {40, 20});
    QCoreApplication::processEvents();
    EXPECT_TRUE(dragged.empty());
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(dragsDone, 0);
}

TEST_F(TrayMultiDragSourceTest, ARightPressReachesTheCardBelow)
{
    struct Card final : QWidget {
        using QWidget::QWidget;
        int rightPresses = 0;
        void mousePressEvent(QMouseEvent* event) override
        {
            if (event->button() == Qt::RightButton) ++rightPresses;
        }
    };
    auto* card = new Card(&parent);
    source->setParent(card);
    source->show();
    send(QEvent::MouseButtonPress, {20, 20}, Qt::RightButton);
    EXPECT_EQ(card->rightPresses, 1);
    EXPECT_FALSE(source->isPressed());
}
