#include "shell/kit/PaintProbe.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

namespace {

TEST(PaintProbeTest, ReadsTheStartTimeFieldOfAStatLine)
{
    // Fields after the command name: state, then 18 numbers, then the start time (22nd field).
    const QByteArray tail = " S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 987654 19 20";
    const struct {
        QByteArray line;
        std::optional<qint64> ticks;
    } cases[] = {
        {"4242 (lumeva)" + tail, 987654},
        {"4242 (a) b (c) d)" + tail, 987654},     // a command name with spaces and parentheses
        {"4242 (lumeva) S 1 2 3", std::nullopt},  // cut short
        {"4242 lumeva" + tail, std::nullopt},     // no command name
        {"4242 (lumeva) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 soon 19", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PaintProbe::startTicksFromStat(c.line), c.ticks) << c.line.constData();
    }
}

TEST(PaintProbeTest, ThisProcessStartedAMomentAgo)
{
    const std::optional<double> first = PaintProbe::millisecondsSinceProcessStart();
    ASSERT_TRUE(first.has_value());
    EXPECT_GE(*first, 0);
    EXPECT_LT(*first, 24 * 3600 * 1000.0);
    EXPECT_GE(*PaintProbe::millisecondsSinceProcessStart(), *first);
}

TEST(PaintProbeTest, NothingIsAttachedUnlessTheEnvironmentAsks)
{
    const char* const names[] = {"LUMEVA_COUNT_PAINTS", "LUMEVA_REPORT_FIRST_PAINT"};
    for (const char* name : names) qunsetenv(name);
    QWidget window;
    EXPECT_EQ(PaintProbe::attachFromEnvironment(window), nullptr);

    for (const char* name : names) {
        qputenv(name, "0");
        EXPECT_EQ(PaintProbe::attachFromEnvironment(window), nullptr) << name << "=0";
        qputenv(name, "1");
        PaintProbe* probe = PaintProbe::attachFromEnvironment(window);
        ASSERT_NE(probe, nullptr) << name;
        EXPECT_EQ(probe->parent(), &window);  // goes with the window
        delete probe;
        qunsetenv(name);
    }
}

// An island window with a child, and another window beside it.
class PaintProbeWindowTest : public ::testing::Test {
protected:
    PaintProbeWindowTest()
    {
        auto* layout = new QVBoxLayout(&island);
        layout->addWidget(child);
        island.resize(200, 80);
        other.resize(200, 80);
    }

    std::unique_ptr<PaintProbe> makeProbe(PaintProbe::Options options)
    {
        return std::make_unique<PaintProbe>(island, options, [this](const QString& line) { lines << line; });
    }

    // Shows both windows and lets them paint.
    void showAndPaint()
    {
        island.show();
        other.show();
        settle();
    }
    void settle()
    {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }

    QWidget island;
    QLabel* child = new QLabel(QStringLiteral("peek"));
    QLabel other{QStringLiteral("another window")};
    QStringList lines;
};

TEST_F(PaintProbeWindowTest, CountsThePaintsOfTheIslandWindowOnly)
{
    auto probe = makeProbe({.countPaints = true});
    showAndPaint();
    const int shown = probe->paintCount();
    ASSERT_GT(shown, 0);
    EXPECT_EQ(lines.size(), shown);  // one line per paint, nothing else
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("island paint %1: ").arg(shown))) << lines.last().toStdString();

    // Repainting the other window counts nothing; a repaint of the child counts, by name.
    other.repaint();
    settle();
    EXPECT_EQ(probe->paintCount(), shown);
    child->repaint();
    settle();
    EXPECT_GT(probe->paintCount(), shown);
    EXPECT_EQ(lines.last(), QStringLiteral("island paint %1: QLabel").arg(probe->paintCount()));

    // Nothing changes, nothing is painted, nothing is logged.
    const int still = probe->paintCount();
    settle();
    EXPECT_EQ(probe->paintCount(), still);
    EXPECT_EQ(lines.size(), still);
}

TEST_F(PaintProbeWindowTest, ReportsTheFirstPaintOnceAndAfterIt)
{
    auto probe = makeProbe({.reportFirstPaint = true});
    island.show();
    island.repaint();              // paints at once
    EXPECT_TRUE(lines.isEmpty());  // not while painting: once the paint has been handed on
    settle();
    child->repaint();
    settle();

    ASSERT_EQ(lines.size(), 1);  // once, and no per-paint lines when not counting
    const QStringList words = lines.first().split(' ');
    ASSERT_EQ(words.size(), 5) << lines.first().toStdString();
    EXPECT_EQ(words[0] + ' ' + words[1] + ' ' + words[2], QStringLiteral("first paint after"));
    bool number = false;
    EXPECT_GE(words[3].toDouble(&number), 0);
    EXPECT_TRUE(number);
    EXPECT_EQ(words[4], QStringLiteral("ms"));
}

}  // namespace
