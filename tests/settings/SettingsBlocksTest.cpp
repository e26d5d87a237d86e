#include "settings/SettingsBlocks.h"

#include "support/SettingsFixture.h"

#include <QFrame>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(ToggleRowTest, FlipsItsSettingAndFollowsOutsideChanges)
{
    SettingsFixture fixture;
    AppSettings& settings = fixture.settings;
    ToggleRow row(QStringLiteral("Replace system HUD"), std::nullopt, true,
                  bindSetting(settings, &AppSettings::replaceSystemHUD, &AppSettings::setReplaceSystemHUD,
                              &AppSettings::replaceSystemHUDChanged));
    row.resize(400, 44);
    ASSERT_TRUE(settings.replaceSystemHUD());
    EXPECT_TRUE(row.isOn());

    QTest::mouseClick(row.toggle(), Qt::LeftButton);
    EXPECT_FALSE(settings.replaceSystemHUD()) << "a click writes the flipped value";
    EXPECT_FALSE(row.isOn());

    settings.setReplaceSystemHUD(true);
    EXPECT_TRUE(row.isOn()) << "a change made elsewhere redraws the switch";

    row.setEnabled(false);
    QTest::mouseClick(row.toggle(), Qt::LeftButton);
    EXPECT_TRUE(settings.replaceSystemHUD()) << "a disabled row keeps its value";
    EXPECT_TRUE(row.isOn());
}

// A binding to one of the settings that counts what the control writes.
template <typename T>
SettingsBinding<T> counted(SettingsBinding<T> binding, int& writes)
{
    binding.set = [set = binding.set, &writes](const T& value) {
        ++writes;
        set(value);
    };
    return binding;
}

struct StepCase {
    double lower, upper, step;
    int count;
    double value;  // a value...
    int position;  // ...its nearest position...
    double back;   // ...and that position's value
};

class SliderStepsTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(SliderStepsTest, MapsValuesToWholePositionsAndBack)
{
    const StepCase& c = GetParam();
    const SliderSteps steps{c.lower, c.upper, c.step};
    EXPECT_EQ(steps.count(), c.count);
    EXPECT_EQ(steps.position(c.value), c.position);
    EXPECT_DOUBLE_EQ(steps.value(c.position), c.back);
}

INSTANTIATE_TEST_SUITE_P(Ranges, SliderStepsTest,
                         ::testing::Values(
                             // Tenths that do not add up exactly still reach the upper bound.
                             StepCase{0.2, 1.0, 0.1, 8, 1.0, 8, 1.0}, StepCase{0.2, 1.0, 0.1, 8, 0.44, 2, 0.4},
                             StepCase{1, 10, 0.5, 18, 2.76, 4, 3.0},
                             // Values off the range sit at its ends; a step that does not divide the range stops short.
                             StepCase{0, 1, 0.3, 3, 7, 3, 0.9}, StepCase{0, 1, 0.3, 3, -2, 0, 0},
                             StepCase{0, 1, 0.1, 10, std::numeric_limits<double>::quiet_NaN(), 0, 0},
                             // A range or step that makes no sense is a slider of one position.
                             StepCase{1, 1, 0.1, 0, 1, 0, 1}, StepCase{0, 1, 0, 0, 0.5, 0, 0}));

TEST(SliderRowTest, WritesWhileDraggedAndFollowsOutsideChanges)
{
    SettingsFixture fixture;
    AppSettings& settings = fixture.settings;
    settings.setSoundDuration(1.5);
    int writes = 0;
    SliderRow row(
        QStringLiteral("Duration"),
        counted(bindSetting(settings, &AppSettings::soundDuration, &AppSettings::setSoundDuration,
                            &AppSettings::soundDurationChanged),
                writes),
        0.5, 5, 0.5, [](double v) { return QStringLiteral("%1 s").arg(v, 0, 'f', 1); }, true);
    EXPECT_EQ(row.slider()->value(), 2);
    EXPECT_EQ(row.chip()->text(), QStringLiteral("1.5 s"));
    EXPECT_EQ(writes, 0) << "showing a value writes nothing";

    row.slider()->setSliderDown(true);
    row.slider()->setSliderPosition(5);
    EXPECT_DOUBLE_EQ(settings.soundDuration(), 3.0) << "written before the drag ends";
    EXPECT_EQ(row.chip()->text(), QStringLiteral("3.0 s"));
    row.slider()->setSliderPosition(6);
    EXPECT_DOUBLE_EQ(settings.soundDuration(), 3.5);
    row.slider()->setSliderDown(false);
    EXPECT_EQ(writes, 2);

    settings.setSoundDuration(4.2);
    EXPECT_EQ(row.slider()->value(), 7) << "the nearest step";
    EXPECT_EQ(row.chip()->text(), QStringLiteral("4.2 s")) << "the chip shows the value itself";
    EXPECT_EQ(writes, 2) << "following a change writes nothing back";
    EXPECT_DOUBLE_EQ(settings.soundDuration(), 4.2);
}

TEST(TilePickerTest, ChoosesTheTileOfTheSelection)
{
    SettingsFixture fixture;
    AppSettings& settings = fixture.settings;
    settings.setIslandTheme(QStringLiteral("none of them"));
    TilePicker picker({{"smooth", "Smooth", "water.waves", Qt::white},
                       {"fast", "Fast", "hare.fill", Qt::white},
                       {"instant", "Instant", "bolt.fill", Qt::white}},
                      bindSetting(settings, &AppSettings::islandTheme, &AppSettings::setIslandTheme,
                                  &AppSettings::islandThemeChanged));
    const auto chosen = [&] {
        QStringList ids;
        for (const TilePickerTile* tile : picker.tiles())
            if (tile->isChosen()) ids.push_back(tile->option().id);
        return ids;
    };
    EXPECT_EQ(chosen(), QStringList()) << "a selection no option has chooses no tile";

    QTest::mouseClick(picker.tiles()[2], Qt::LeftButton);
    EXPECT_EQ(settings.islandTheme(), QStringLiteral("instant"));
    EXPECT_EQ(chosen(), QStringList({"instant"}));

    settings.setIslandTheme(QStringLiteral("smooth"));
    EXPECT_EQ(chosen(), QStringList({"smooth"}));
}

TEST(SettingsRowTest, HelpOpensBelowItsButtonAndClosesAgain)
{
    SettingsRow plain(QStringLiteral("Plain"), std::nullopt, false, nullptr);
    EXPECT_EQ(plain.infoButton(), nullptr) << "no help, no info button";

    const QString help = QStringLiteral(
        "<b>Bold</b> & 100% \\ of a help text long enough to need a few lines to "
        "show it whole, which it must, never cut off at the popover's edge.");
    SettingsRow row(QStringLiteral("With help"), help, true, nullptr);
    row.resize(440, 44);
    row.show();
    ASSERT_NE(row.infoButton(), nullptr);
    EXPECT_TRUE(row.infoButton()->toolTip().contains(QStringLiteral("&lt;b&gt;Bold&lt;/b&gt; &amp; 100%")))
        << "the tooltip shows the help as plain text: " << row.infoButton()->toolTip().toStdString();
    EXPECT_DOUBLE_EQ(row.infoButton()->symbolOpacity(), 0.3);

    QTest::mouseClick(row.infoButton(), Qt::LeftButton);
    ASSERT_TRUE(row.showingHelp());
    EXPECT_DOUBLE_EQ(row.infoButton()->symbolOpacity(), 0.7);
    QFrame* popover = row.helpPopover();
    ASSERT_NE(popover, nullptr);
    auto* text = popover->findChild<SettingsText*>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->shownText(), help) << "shown literally and whole";
    EXPECT_LE(text->width(), SettingsRow::kHelpWidth);
    EXPECT_GE(text->height(), text->heightForWidth(text->width())) << "as tall as the text needs";
    EXPECT_GT(text->height(), 2 * QFontMetrics(text->textFont()).height()) << "the long help wraps";
    EXPECT_GE(popover->mapToGlobal(QPoint(0, 0)).y(),
              row.infoButton()->mapToGlobal(QPoint(0, row.infoButton()->height())).y());

    QTest::mouseClick(row.infoButton(), Qt::LeftButton);
    EXPECT_FALSE(row.showingHelp());
    EXPECT_DOUBLE_EQ(row.infoButton()->symbolOpacity(), 0.3);

    // A click elsewhere closes a popup: the popover goes, and the row knows it.
    QTest::mouseClick(row.infoButton(), Qt::LeftButton);
    ASSERT_TRUE(row.showingHelp());
    row.helpPopover()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(row.showingHelp());
    EXPECT_DOUBLE_EQ(row.infoButton()->symbolOpacity(), 0.3);
}

TEST(SettingsRowTest, LongTitlesAreCutButLongSubtitlesWrap)
{
    const QString longText = QStringLiteral(
        "A text that runs on and on, far longer than any row of the window is wide, "
        "and on again for good measure, 50% \\ more");
    SettingsRow row(longText, std::nullopt, true, new SettingsButton(QStringLiteral("Go")));
    row.resize(440, 200);
    EXPECT_EQ(row.height(), 44);
    row.show();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(row.titleText()->shownText().endsWith(QChar(0x2026))) << row.titleText()->shownText().toStdString();

    ActionRow shortRow("mic.fill", Qt::white, "Microphone", "Short.", "Open", false, {});
    ActionRow longRow("mic.fill", Qt::white, "Microphone", longText, "Open", false, {});
    EXPECT_GT(longRow.heightForWidth(440), shortRow.heightForWidth(440));
    EXPECT_EQ(longRow.subtitleText()->shownText(), longText) << "never cut";
}

TEST(SettingsButtonTest, ShowsAnAmpersandRatherThanAShortcut)
{
    int pressed = 0;
    ActionRow row("tray.fill", Qt::white, "Tray", "Files", "Open &Clear", false, [&] { ++pressed; });
    EXPECT_TRUE(row.button()->shortcut().isEmpty());
    EXPECT_EQ(row.button()->title(), QStringLiteral("Open &Clear"));
    row.button()->click();
    EXPECT_EQ(pressed, 1);
}

TEST(SettingsCardTest, HasACaptionOnlyWithAHeader)
{
    SettingsCard bare(std::nullopt, {new SettingsRow("Row", std::nullopt, false, nullptr)});
    bare.resize(400, 100);
    bare.show();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(bare.caption(), nullptr);
    EXPECT_EQ(bare.body()->y(), 0) << "no gap above a card without a caption";

    SettingsCard titled(QStringLiteral("Feel"), {new SettingsRow("Row", std::nullopt, false, nullptr)});
    ASSERT_NE(titled.caption(), nullptr);
    EXPECT_EQ(titled.caption()->text(), QStringLiteral("Feel")) << "its case as given";
}

}  // namespace
