#include "shell/tray/TrayCard.h"

#include "core/FlashBoard.h"
#include "shell/tray/CompactTrayViews.h"
#include "shell/island/CompactFlanks.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "support/AppModelHarness.h"
#include "support/KeptFlanks.h"
#include "support/SettingsFixture.h"
#include "tray/TrayThumbnails.h"

#include <QApplication>
#include <QPaintEngine>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

TrayItem item(TrayItemKind kind, std::optional<QString> text = {}, std::optional<QString> path = {})
{
    TrayItem made;
    made.id = QUuid::createUuid();
    made.kind = kind;
    made.text = std::move(text);
    made.filePath = std::move(path);
    made.capturedAt = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    return made;
}

class TrayCardTest : public ::testing::Test {
protected:
    TrayCardTest() { Haptics::install(&f.settings, &haptics); }
    ~TrayCardTest() override { Haptics::install(nullptr, nullptr); }

    std::unique_ptr<TrayCard> card(const TrayItem& shown)
    {
        auto made = std::make_unique<TrayCard>(shown, thumbnails, f.scheduler, f.settings);
        made->show();
        return made;
    }
    // Runs the card's animations to their end.
    void settle()
    {
        for (int i = 0; i < 120; ++i) f.scheduler.advance(1.0 / 60);
    }
    [[nodiscard]] bool loaded(const TrayCard& shown)
    {
        return QTest::qWaitFor([&] { return shown.thumbnail().has_value(); }, 10'000);
    }
    QString picture(const QString& name, const QColor& color)
    {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(color);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    QList<TrayCardHoverButton*> buttons(const TrayCard& shown) const
    {
        return shown.findChildren<TrayCardHoverButton*>();
    }
    static QImage rendered(TrayCard& shown)
    {
        QImage image(shown.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        shown.render(&image);
        return image;
    }

    SettingsFixture f;
    RecordingHaptics haptics;
    TrayThumbnails thumbnails{f.scheduler};
    QTemporaryDir dir;
};

// A device that counts the drawing calls made on it, whatever they draw.
class DrawingCounter final : public QPaintDevice {
public:
    explicit DrawingCounter(QSize size)
        : size_(size)
    {
    }
    int drawings() const { return engine_.drawings; }
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return QPaintDevice::metric(metric);
        }
    }

private:
    struct Engine final : QPaintEngine {
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        Type type() const override { return User; }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { ++drawings; }
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { ++drawings; }
        void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override { ++drawings; }
        void drawPath(const QPainterPath&) override { ++drawings; }
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override { ++drawings; }
        void drawRects(const QRectF*, int) override { ++drawings; }
        void drawLines(const QLineF*, int) override { ++drawings; }
        void drawPoints(const QPointF*, int) override { ++drawings; }
        void drawTextItem(const QPointF&, const QTextItem&) override { ++drawings; }
        int drawings = 0;
    };
    QSize size_;
    mutable Engine engine_;
};

}  // namespace

TEST(TrayCardRules, BorderFollowsSelectionThenCopiedThenFocus)
{
    const QColor accent = IslandTheme::accent();
    const struct {
        bool selected, copied, focused;
        TrayCardBorder border;
    } cases[] = {
        {true, true, false, {withAlpha(accent, 0.75), 2}},   {true, true, true, {withAlpha(accent, 0.75), 2}},
        {true, false, true, {withAlpha(accent, 0.75), 1.5}}, {false, true, true, {accent, 2}},
        {false, false, true, {IslandTheme::white(0.38), 2}}, {false, false, false, {IslandTheme::white(0.16), 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trayCardBorder(c.selected, c.copied, c.focused), c.border) << c.selected << c.copied << c.focused;
    }
}

TEST_F(TrayCardTest, HoverButtonsPinAndRemoveOnlyWhileHoveredAndNotCopied)
{
    TrayItem pinned = item(TrayItemKind::text, "hello");
    pinned.pinned = true;
    const auto shown = card(pinned);
    const QList<TrayCardHoverButton*> both = buttons(*shown);
    ASSERT_EQ(both.size(), 2);
    TrayCardHoverButton* pin = both[0]->symbol().contains("star") ? both[0] : both[1];
    TrayCardHoverButton* remove = pin == both[0] ? both[1] : both[0];
    EXPECT_EQ(pin->symbol(), "star.fill");
    EXPECT_EQ(pin->toolTip(), "Pin") << "a pinned item's button still says Pin";
    EXPECT_EQ(pin->accessibleName(), "Pin item");
    EXPECT_EQ(remove->symbol(), "trash");
    EXPECT_EQ(remove->toolTip(), "Remove");
    EXPECT_EQ(remove->accessibleName(), "Remove item");
    EXPECT_FALSE(pin->isVisible());

    shown->setHovering(true);
    settle();
    ASSERT_TRUE(pin->isVisible() && remove->isVisible());
    EXPECT_LT(pin->x(), remove->x()) << "pin, then remove, at the top trailing corner";
    EXPECT_EQ(remove->geometry().topRight(), QPoint(TrayCard::cardWidth - 5 - 1, 5));
    int pins = 0, deletes = 0;
    QObject::connect(shown.get(), &TrayCard::pinRequested, [&] { ++pins; });
    QObject::connect(shown.get(), &TrayCard::deleteRequested, [&] { ++deletes; });
    QTest::mouseClick(pin, Qt::LeftButton);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(pins, 1);
    EXPECT_EQ(deletes, 1);
    EXPECT_EQ(haptics.ticks(), 2);

    // Copied while hovered: the badge, and no buttons.
    shown->setCopied(true);
    settle();
    EXPECT_TRUE(shown->isHovering());
    EXPECT_FALSE(shown->showsHoverButtons());
    EXPECT_FALSE(pin->isVisible());
    EXPECT_TRUE(shown->accessibleName().contains("Copied"));

    // At rest nothing keeps a timer.
    EXPECT_FALSE(shown->isAnimating());
    EXPECT_EQ(f.scheduler.pendingCount(), 0u);
}

TEST_F(TrayCardTest, EveryKindDrawsItsContent)
{
    const QString shot = picture("shot.png", QColor(40, 200, 90));
    const struct {
        TrayItem shown;
        std::optional<QColor> contentColour;  // what fills the middle of the content
    } cases[] = {
        {item(TrayItemKind::text, "A note to self\nsecond line"), std::nullopt},
        {item(TrayItemKind::link, "https://www.example.com/a/very/long/path"), std::nullopt},
        {item(TrayItemKind::color, "#FFFFFF"), QColor(255, 255, 255)},
        {item(TrayItemKind::color, "#000000"), QColor(0, 0, 0)},
        {item(TrayItemKind::color, "#12"), std::nullopt},
        {item(TrayItemKind::file, {}, dir.filePath("notes.txt")), std::nullopt},
        {item(TrayItemKind::file), std::nullopt},
        {item(TrayItemKind::screenshot, {}, shot), QColor(40, 200, 90)},
        {item(TrayItemKind::image, {}, dir.filePath("missing.png")), std::nullopt},
        {item(TrayItemKind::screenRecording, {}, dir.filePath("missing.mov")), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.text.value_or(c.shown.filePath.value_or(rawValue(c.shown.kind))).toStdString());
        const auto shown = card(c.shown);
        if (c.shown.kind == TrayItemKind::screenshot) {
            ASSERT_TRUE(loaded(*shown));
        }
        const QImage image = rendered(*shown);
        const QRect content(0, 0, TrayCard::cardWidth, TrayCard::cardHeight - TrayCard::footerHeight);
        QSet<QRgb> colours;
        for (int y = content.top() + 4; y < content.bottom() - 4; y += 2) {
            for (int x = content.left() + 4; x < content.right() - 4; x += 2) colours.insert(image.pixel(x, y));
        }
        EXPECT_GT(colours.size(), 1) << "something is drawn in the content region";
        if (c.contentColour) {
            EXPECT_EQ(QColor(image.pixel(content.center())), *c.contentColour);
        }
    }
}

TEST_F(TrayCardTest, ALightSwatchTakesBlackTextAndADarkOneWhite)
{
    for (const auto& [hex, text] : {std::pair{"#FFFFFF", QColor(Qt::black)}, std::pair{"#000000", QColor(Qt::white)}}) {
        const auto shown = card(item(TrayItemKind::color, hex));
        const QImage image = rendered(*shown);
        // The hex code sits in the bottom leading corner of the content.
        bool found = false;
        for (int y = 80; y < TrayCard::cardHeight - TrayCard::footerHeight - 4 && !found; ++y) {
            for (int x = 8; x < 60 && !found; ++x) found = QColor(image.pixel(x, y)) == text;
        }
        EXPECT_TRUE(found) << hex;
    }
}

TEST_F(TrayCardTest, APictureComesFromTheCacheAtOnceOrWhenLoadedAndAMissingOneKeepsThePlaceholder)
{
    const QString photo = picture("photo.png", Qt::red);
    const auto first = card(item(TrayItemKind::image, {}, photo));
    EXPECT_FALSE(first->thumbnail()) << "not loaded yet";
    ASSERT_TRUE(loaded(*first));

    // A card made again for the same picture shows it as soon as it is shown.
    const auto again = card(item(TrayItemKind::image, {}, photo));
    EXPECT_TRUE(again->thumbnail());

    // The path changes: the new picture replaces the old.
    const QString other = picture("other.png", Qt::blue);
    TrayItem moved = again->item();
    moved.filePath = other;
    again->setItem(moved);
    ASSERT_TRUE(loaded(*again));
    EXPECT_EQ(QColor(again->thumbnail()->pixel(5, 5)), QColor(Qt::blue));

    thumbnails.setPosterProgram({});
    const auto broken = card(item(TrayItemKind::screenRecording, {}, dir.filePath("clip.mov")));
    const auto text = card(item(TrayItemKind::text, "no picture"));
    QTest::qWait(0);
    f.scheduler.runPending();
    EXPECT_FALSE(broken->thumbnail());
    EXPECT_FALSE(thumbnails.isLoading(dir.filePath("clip.mov")));
    EXPECT_FALSE(text->thumbnail());
}

TEST(CompactTrayIslandView, ShowsTheKindAndItsColourIconOrSymbol)
{
    SettingsFixture f;
    FlashBoard flashes(f.settings, f.scheduler);
    KeptFlanks flanks;
    CompactTrayIslandView view(flashes, flanks, 214);
    view.resize(400, 32);
    EXPECT_EQ(view.flanks(), nullptr) << "nothing while there is no flash";

    const auto labels = [&](QWidget* side) {
        QStringList texts;
        for (const IslandLabel* label : side->findChildren<IslandLabel*>()) {
            texts << (label->text().isEmpty() ? label->symbol() : label->text());
        }
        return texts;
    };

    TrayItem shot = item(TrayItemKind::screenshot, {}, "/tmp/shot.png");
    flashes.raiseTrayCapture(shot);
    ASSERT_NE(view.flanks(), nullptr);
    EXPECT_EQ(labels(view.flanks()->leftSide()), QStringList({"camera.viewfinder", "Screenshot"}));
    EXPECT_EQ(labels(view.flanks()->rightSide()), QStringList({"camera.viewfinder"}));
    EXPECT_EQ(view.flanks()->rightSide()->findChild<IslandLabel*>()->color(), tint(TrayItemKind::screenshot));

    flashes.raiseTrayCapture(item(TrayItemKind::color, "#F34B38"));
    ASSERT_NE(view.flanks(), nullptr);
    EXPECT_EQ(labels(view.flanks()->leftSide()), QStringList({"clipboard.fill", "Color"}));
    QWidget* right = view.flanks()->rightSide();
    EXPECT_TRUE(labels(right).isEmpty()) << "a swatch, no symbol";
    const QImage swatch = right->grab().toImage();
    EXPECT_EQ(QColor(swatch.pixel(swatch.rect().center())), QColor(0xF3, 0x4B, 0x38));

    // A finished download is named by its file; a long name keeps its start and its extension.
    flashes.raiseTrayCapture(item(TrayItemKind::file, {}, "/home/sam/Downloads/invoice-2291.pdf"));
    ASSERT_NE(view.flanks(), nullptr);
    EXPECT_EQ(labels(view.flanks()->leftSide()), QStringList({"doc.fill", "invoice-2291.pdf"}));
    flashes.raiseTrayCapture(
        item(TrayItemKind::file, {}, "/home/sam/Downloads/a-very-long-quarterly-planning-spreadsheet-final-v7.ods"));
    const QString shown = labels(view.flanks()->leftSide()).value(1);
    EXPECT_TRUE(shown.startsWith("a-very") && shown.endsWith("v7.ods") && shown.contains(QChar(0x2026)))
        << shown.toStdString();
}

// A card drawn again unchanged shows the face it keeps, its border included, as one picture:
// nothing is stroked or filled afresh (a stroke of its height wakes Qt's thread pool). A new
// border (focus, selection, copy) is a new face.
TEST_F(TrayCardTest, ACardDrawnAgainShowsItsKeptFaceBorderIncluded)
{
    const auto shown = card(item(TrayItemKind::text, "A note to self"));
    const QImage plain = rendered(*shown);
    DrawingCounter again(shown->size());
    shown->render(&again, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(again.drawings(), 1);

    // Along the middle of the left edge, where the border runs.
    const QPoint edge(0, TrayCard::cardHeight / 2);
    shown->setFocused(true);
    settle();
    const QImage focused = rendered(*shown);
    EXPECT_GT(qGray(focused.pixel(edge)), qGray(plain.pixel(edge))) << "the focus ring is brighter";
    shown->setFocused(false);
    settle();
    EXPECT_EQ(rendered(*shown).pixel(edge), plain.pixel(edge));
}
