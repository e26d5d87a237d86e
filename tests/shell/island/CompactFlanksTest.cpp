#include "shell/island/CompactFlanks.h"

#include "shell/island/ModelFlanks.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/ProgressCapsule.h"
#include "support/AppModelHarness.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPaintEvent>

namespace {

// A side of a fixed natural size.
class Block final : public QWidget {
public:
    explicit Block(QSize natural)
        : natural_(natural)
    {
    }
    void setNatural(QSize natural)
    {
        natural_ = natural;
        updateGeometry();
    }
    QSize sizeHint() const override { return natural_; }

private:
    QSize natural_;
};

}  // namespace

TEST(CompactFlanksLayout, SharesTheFreeWidthAroundTheGapByTheStoredPair)
{
    struct Case {
        const char* what;
        double width;
        double notchGap;
        std::optional<FlankPair> stored;
        double gap, left, right;
    };
    const Case cases[] = {
        {"halves without a stored pair", 400, 214, std::nullopt, 214, 93, 93},
        {"the stored pair's proportion", 394, 214, FlankPair{60, 120}, 214, 60, 120},
        {"narrower than the gap", 150, 214, FlankPair{60, 120}, 150, 0, 0},
        {"a narrow notch still keeps 160", 400, 100, std::nullopt, 160, 120, 120},
        {"or the whole width when smaller", 120, 100, std::nullopt, 120, 0, 0},
        {"an empty stored pair splits in halves", 300, 214, FlankPair{0, 0}, 214, 43, 43},
    };
    for (const Case& c : cases) {
        const CompactFlanks::Frames frames = CompactFlanks::layout(c.width, 30, c.notchGap, c.stored);
        EXPECT_DOUBLE_EQ(frames.gap, c.gap) << c.what;
        EXPECT_DOUBLE_EQ(frames.left.width(), c.left) << c.what;
        EXPECT_DOUBLE_EQ(frames.right.width(), c.right) << c.what;
        EXPECT_DOUBLE_EQ(frames.left.left(), 0) << c.what;
        EXPECT_DOUBLE_EQ(frames.right.left(), c.left + c.gap) << c.what;
        EXPECT_DOUBLE_EQ(frames.left.height(), 30) << c.what;
    }
}

TEST(CompactFlanks, ReportsItsSidesAndHugsTheNotch)
{
    AppModelHarness h;
    h.model.setUsesNotchAttachedShape(false);  // stored widths are padded by 18, no more
    auto* left = new Block({40, 14});
    auto* right = new Block({70, 12});
    const FlankKey key = FlankKey::accessory(CompactAccessory::timer);
    ModelFlanks modelFlanks(h.model);
    CompactFlanks flanks(modelFlanks, key, 214, left, right);
    ASSERT_TRUE(h.model.measuredFlanks().contains(key));
    EXPECT_EQ(h.model.measuredFlanks().at(key), (FlankPair{58, 88}));

    flanks.resize(214 + 58 + 88, 30);
    flanks.show();
    const CompactFlanks::Frames frames = CompactFlanks::layout(360, 30, 214, FlankPair{58, 88});
    EXPECT_EQ(left->geometry(), QRect(int(frames.left.right()) - 4 - 40, 8, 40, 14));
    EXPECT_EQ(right->geometry(), QRect(int(frames.right.left()) + 4, 9, 70, 12));

    // A side that grows (a counter gaining a digit) is measured and reported again.
    right->setNatural({95, 12});
    QCoreApplication::processEvents();
    EXPECT_EQ(h.model.measuredFlanks().at(key), (FlankPair{58, 113}));
}

TEST(CompactFlanks, AnIslandLabelReportsItsNewTextWidth)
{
    AppModelHarness h;
    auto* value = new IslandLabel({}, "9:59", {11, QFont::DemiBold, Qt::white});
    const FlankKey key = FlankKey::accessory(CompactAccessory::timer);
    ModelFlanks modelFlanks(h.model);
    CompactFlanks flanks(modelFlanks, key, 214, new IslandLabel("timer", {}, {}), value);
    flanks.resize(400, 30);
    flanks.show();
    const double before = h.model.measuredFlanks().at(key).right;

    value->setText("59:59");
    QCoreApplication::processEvents();
    EXPECT_GT(h.model.measuredFlanks().at(key).right, before);
}

TEST(CompactFlanks, ASideOfFixedWidthMeasuresThatWidth)
{
    AppModelHarness h;
    h.model.setUsesNotchAttachedShape(false);
    auto* bar = new ProgressCapsule(0.5, Qt::white);  // it would like 120 points
    bar->setFixedSize(82, 5);
    const FlankKey key = FlankKey::hud(island::IslandActivity::volume);
    ModelFlanks modelFlanks(h.model);
    CompactFlanks flanks(modelFlanks, key, 214, new Block({40, 14}), bar);
    EXPECT_EQ(h.model.measuredFlanks().at(key).right, 82 + 18);
}

namespace {

// The region each paint event of a widget covered, together.
class PaintedRegion final : public QObject {
public:
    explicit PaintedRegion(QWidget& widget) { widget.installEventFilter(this); }
    QRegion region;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

}  // namespace

// A count in fixed digit cells on the island's body repaints the cells that changed, not the
// whole label: a second's tick of a countdown repaints its last digit, there and then rather
// than on the event loop's next turn.
TEST(CompactFlanks, ACountOnTheBodyRepaintsTheDigitsThatChanged)
{
    struct Case {
        const char* what;
        QString from, to;
        int firstChanged;  // the first character that differs; -1: the whole label repaints
    };
    const Case cases[] = {
        {"a second", "9:59", "9:58", 3},
        {"ten seconds", "9:50", "9:49", 2},
        {"a minute", "9:00", "8:59", 0},
        {"a digit fewer", "10:00", "9:59", -1},
    };
    for (const Case& c : cases) {
        AppModelHarness h;
        auto* value = new IslandLabel({}, c.from, {11, QFont::DemiBold, Qt::white, true});
        value->reserveWidthOf({"88:88"});
        ModelFlanks modelFlanks(h.model);
        CompactFlanks flanks(modelFlanks, FlankKey::accessory(CompactAccessory::timer), 214, new Block({40, 14}),
                             value);
        flanks.resize(400, 30);
        flanks.show();
        QCoreApplication::processEvents();
        PaintedRegion painted(*value);

        value->setText(c.to);
        if (c.firstChanged >= 0) {
            EXPECT_FALSE(painted.region.isEmpty()) << c.what << ": painted before the loop turns";
        }
        QCoreApplication::processEvents();
        const QRect bounds = painted.region.boundingRect();
        if (c.firstChanged < 0) {
            EXPECT_EQ(painted.region, QRegion(value->rect())) << c.what;
            continue;
        }
        const auto cells = IslandLabel::fixedDigitCells(IslandLabel::font(11, QFont::DemiBold), c.to);
        const auto [changedLeft, changedRoom] = cells[std::size_t(c.firstChanged)];
        const auto [lastLeft, lastRoom] = cells.back();
        EXPECT_LE(bounds.left(), changedLeft) << c.what;
        EXPECT_GE(bounds.right() + 1, lastLeft + lastRoom) << c.what;
        if (c.firstChanged > 0) {
            EXPECT_GT(bounds.left(), cells.front().second - 1) << c.what << ": the first digit stays";
        }
        EXPECT_EQ(bounds.height(), value->height()) << c.what;
    }
}
