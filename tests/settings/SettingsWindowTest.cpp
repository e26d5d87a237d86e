#include "settings/SettingsWindow.h"

#include "settings/SettingsBlocks.h"
#include "settings/SettingsSidebar.h"
#include "support/AppModelHarness.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QSlider>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

// A stand-in page of every kind of control, in reading order: a switch with help, a slider,
// three tiles and an action button.
QWidget* samplePage(SettingsPage, SettingsContext& context)
{
    AppSettings& settings = context.settings;
    return new SettingsPageBody{
        new SettingsCard(
            QStringLiteral("Island"),
            {new ToggleRow(QStringLiteral("Replace system HUD"), QStringLiteral("Shows volume in the island."), true,
                           bindSetting(settings, &AppSettings::replaceSystemHUD, &AppSettings::setReplaceSystemHUD,
                                       &AppSettings::replaceSystemHUDChanged)),
             new SliderRow(
                 QStringLiteral("Duration"),
                 bindSetting(settings, &AppSettings::soundDuration, &AppSettings::setSoundDuration,
                             &AppSettings::soundDurationChanged),
                 0.5, 5, 0.5, [](double v) { return QString::number(v); }, true)}),
        new SettingsCard(std::nullopt, {new TilePicker({{"a", "A", "bolt.fill", Qt::white},
                                                        {"b", "B", "bolt.fill", Qt::white},
                                                        {"c", "C", "bolt.fill", Qt::white}},
                                                       {[] { return QStringLiteral("a"); }, [](const QString&) {}, {}}),
                                        new ActionRow("mic.fill", Qt::white, "Microphone", "Needed for dictation.",
                                                      "Open", false, [] {})}),
    };
}

class SettingsWindowTest : public ::testing::Test {
protected:
    void build(SettingsWindow::PageFactory pages)
    {
        window = std::make_unique<SettingsWindow>(model, [this, pages](SettingsPage page, SettingsContext& context) {
            ++built[page];
            return pages(page, context);
        });
    }
    void showActive()
    {
        window->show();
        QApplication::setActiveWindow(window.get());
    }
    // Deletes the views the window let go of.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    std::vector<SettingsPage> listed() const { return window->sidebar()->listedPages(); }

    AppModelHarness harness;
    AppModel& model = harness.model;
    std::map<SettingsPage, int> built;
    std::unique_ptr<SettingsWindow> window = std::make_unique<SettingsWindow>(model);
};

TEST_F(SettingsWindowTest, TakesThePendingPageWhenShown)
{
    EXPECT_EQ(window->windowTitle(), "Lumeva Settings");
    EXPECT_EQ(window->size(), QSize(720, 800));
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "the window cannot be resized";
    model.setPendingSettingsPage(QStringLiteral("tray"));
    EXPECT_EQ(model.pendingSettingsPage(), QStringLiteral("tray")) << "a hidden window leaves the page pending";
    EXPECT_EQ(window->selection(), SettingsPage::general);

    window->show();
    EXPECT_EQ(window->selection(), SettingsPage::tray);
    EXPECT_EQ(model.pendingSettingsPage(), std::nullopt);
}

TEST_F(SettingsWindowTest, FollowsLaterPagesAndDropsUnknownNames)
{
    window->show();
    model.setPendingSettingsPage(QStringLiteral("focusTimer"));
    EXPECT_EQ(window->selection(), SettingsPage::calendar);
    EXPECT_EQ(model.pendingSettingsPage(), std::nullopt);

    model.setPendingSettingsPage(QStringLiteral("download"));
    EXPECT_EQ(window->selection(), SettingsPage::calendar) << "an unknown name keeps the selection";
    EXPECT_EQ(model.pendingSettingsPage(), std::nullopt) << "and is consumed all the same";
}

TEST_F(SettingsWindowTest, ListsEveryPageInTwoSectionsUntilThereIsAQuery)
{
    using enum SettingsPage;
    const std::vector<SettingsPage> everyPage(allSettingsPages().begin(), allSettingsPages().end());
    SettingsSidebar& sidebar = *window->sidebar();
    EXPECT_EQ(listed(), everyPage);
    EXPECT_EQ(sidebar.sectionLabels(), QStringList({"Notch", "Lumeva"}));
    EXPECT_FALSE(sidebar.searchField()->clearButton()->isVisibleTo(window.get()));

    sidebar.setQuery(QStringLiteral("   "));
    EXPECT_EQ(listed(), everyPage) << "blanks are no query";
    EXPECT_EQ(sidebar.sectionLabels(), QStringList({"Notch", "Lumeva"}));
    EXPECT_TRUE(sidebar.searchField()->clearButton()->isVisibleTo(window.get())) << "but they can be cleared";

    window->select(lockScreen);
    sidebar.setQuery(QStringLiteral(" FOCUS "));
    EXPECT_EQ(listed(), (std::vector{systemHUD, calendar}));
    EXPECT_TRUE(sidebar.sectionLabels().isEmpty());
    EXPECT_FALSE(sidebar.showsNoResults());

    sidebar.setQuery(QStringLiteral("general  launch"));
    EXPECT_TRUE(listed().empty());
    ASSERT_TRUE(sidebar.showsNoResults());
    EXPECT_EQ(sidebar.noResultsText()->text(), QStringLiteral("No results"));
    EXPECT_EQ(window->selection(), lockScreen) << "searching never changes the page";
    EXPECT_EQ(window->headerTitle()->text(), QStringLiteral("Lock Screen"));

    QTest::mouseClick(sidebar.searchField()->clearButton(), Qt::LeftButton);
    EXPECT_EQ(sidebar.query(), QString());
    EXPECT_EQ(listed(), everyPage);

    // Where the island floats, the features' section is named for it, not for a notch.
    model.setUsesNotchAttachedShape(false);
    EXPECT_EQ(sidebar.sectionLabels(), QStringList({"Island", "Lumeva"}));
    EXPECT_EQ(listed(), everyPage);
    EXPECT_FALSE(sidebar.showsNoResults());
    EXPECT_EQ(window->selection(), lockScreen);
}

TEST_F(SettingsWindowTest, ChoosingAResultKeepsTheQuery)
{
    window->show();
    window->sidebar()->setQuery(QStringLiteral("microphone"));
    QCoreApplication::sendPostedEvents();  // lays the new rows out
    QTest::mouseClick(window->sidebar()->rowFor(SettingsPage::transcribe), Qt::LeftButton, {}, QPoint(150, 15));
    EXPECT_EQ(window->selection(), SettingsPage::transcribe) << "a click on the row's empty part selects it";
    EXPECT_EQ(window->sidebar()->query(), QStringLiteral("microphone"));
    EXPECT_EQ(listed(), (std::vector{SettingsPage::permissions, SettingsPage::systemHUD, SettingsPage::transcribe}));
    EXPECT_TRUE(window->sidebar()->rowFor(SettingsPage::transcribe)->isSelected());
}

TEST_F(SettingsWindowTest, OffersAPreviewOnThreePagesOnly)
{
    const std::map<SettingsPage, island::IslandActivity> previews{
        {SettingsPage::systemHUD, island::IslandActivity::volume},
        {SettingsPage::nowPlaying, island::IslandActivity::media},
        {SettingsPage::transcribe, island::IslandActivity::transcribe},
    };
    window->show();
    for (const SettingsPage page : allSettingsPages()) {
        SCOPED_TRACE(rawValue(page).toStdString());
        window->select(page);
        const auto preview = previews.find(page);
        if (preview == previews.end()) {
            EXPECT_EQ(window->previewButton(), nullptr);
            continue;
        }
        ASSERT_NE(window->previewButton(), nullptr);
        EXPECT_EQ(window->previewButton()->text(), QStringLiteral("Preview"));
        window->previewButton()->click();
        ASSERT_TRUE(model.transientActivity());
        EXPECT_EQ(model.transientActivity()->kind, preview->second);
        EXPECT_EQ(window->selection(), page) << "the window stays as it is";
    }
}

TEST_F(SettingsWindowTest, BuildsOnlyTheSelectedPageAndOnlyWhileShown)
{
    build(samplePage);
    EXPECT_TRUE(built.empty()) << "nothing is built before the window is shown";

    window->show();
    EXPECT_EQ(built[SettingsPage::general], 1);
    QPointer<QWidget> first = window->pageView();
    ASSERT_TRUE(first);

    QTest::mouseClick(window->sidebar()->rowFor(SettingsPage::general), Qt::LeftButton);
    EXPECT_EQ(window->pageView(), first.data()) << "clicking the selected page changes nothing";
    EXPECT_EQ(built[SettingsPage::general], 1);

    window->select(SettingsPage::about);
    settle();
    EXPECT_FALSE(first) << "the page left is discarded";
    EXPECT_EQ(built[SettingsPage::about], 1);

    QPointer<QWidget> about = window->pageView();
    window->hide();
    settle();
    EXPECT_FALSE(about) << "a closed window keeps no page";
    EXPECT_EQ(window->pageView(), nullptr);

    window->show();
    EXPECT_EQ(built[SettingsPage::about], 2) << "shown again, the page starts afresh";
    window->select(SettingsPage::general);
    EXPECT_EQ(built[SettingsPage::general], 2);
}

TEST_F(SettingsWindowTest, APageMayAskForAnotherPageFromItsOwnButton)
{
    build([this](SettingsPage page, SettingsContext&) -> QWidget* {
        if (page != SettingsPage::transcribe) return nullptr;
        return new SettingsPageBody{new SettingsCard(
            std::nullopt, {new ActionRow("mic.fill", Qt::white, "Microphone", "Not allowed.", "Open Permissions", false,
                                         [this] { model.setPendingSettingsPage(QStringLiteral("permissions")); })})};
    });
    window->select(SettingsPage::transcribe);
    window->show();
    QPointer<QWidget> transcribe = window->pageView();
    ASSERT_TRUE(transcribe);
    // The button's own page is let go of while its click is still under way.
    transcribe->findChild<ActionRow*>()->button()->click();
    EXPECT_EQ(window->selection(), SettingsPage::permissions);
    EXPECT_EQ(model.pendingSettingsPage(), std::nullopt);
    settle();
    EXPECT_FALSE(transcribe);
}

TEST_F(SettingsWindowTest, ItsControlsAreDrawnInFusionUnderAnyDesktopStyle)
{
    QApplication::setStyle(QStringLiteral("Windows"));
    const std::shared_ptr<void> restore(nullptr, [](void*) { QApplication::setStyle(QStringLiteral("Fusion")); });
    build(samplePage);
    window->show();
    QWidget* page = window->pageView();
    ASSERT_TRUE(page);
    const QString fusion = QStringLiteral("fusion");
    EXPECT_EQ(page->findChild<QSlider*>()->style()->name().toLower(), fusion);
    EXPECT_EQ(window->sidebar()->searchField()->edit()->style()->name().toLower(), fusion);
    // A control a page adds once it is shown, as a list grows.
    auto* added = new SettingsButton(QStringLiteral("Remove"));
    page->findChild<SettingsCard*>()->addRow(new SettingsRow(QStringLiteral("Added"), std::nullopt, false, added));
    QCoreApplication::sendPostedEvents();  // shows, and so polishes, the new row
    EXPECT_EQ(added->style()->name().toLower(), fusion);
}

TEST_F(SettingsWindowTest, UpAndDownMoveBetweenSidebarRows)
{
    showActive();
    SettingsSidebar& sidebar = *window->sidebar();
    sidebar.rowFor(SettingsPage::permissions)->setFocus();
    QTest::keyClick(sidebar.rowFor(SettingsPage::permissions), Qt::Key_Down);
    EXPECT_EQ(window->selection(), SettingsPage::systemHUD) << "past the section label";
    QTest::keyClick(sidebar.rowFor(SettingsPage::systemHUD), Qt::Key_Up);
    QTest::keyClick(sidebar.rowFor(SettingsPage::permissions), Qt::Key_Up);
    EXPECT_EQ(window->selection(), SettingsPage::general);
    QTest::keyClick(sidebar.rowFor(SettingsPage::general), Qt::Key_Up);
    EXPECT_EQ(window->selection(), SettingsPage::general) << "the first row stays";
    EXPECT_TRUE(sidebar.searchField()->edit()->hasFocus()) << "and Up reaches the search";
    window->select(SettingsPage::about);
    QTest::keyClick(sidebar.rowFor(SettingsPage::about), Qt::Key_Down);
    EXPECT_EQ(window->selection(), SettingsPage::about) << "the last row stays";
}

TEST_F(SettingsWindowTest, TabReachesEveryControlInReadingOrder)
{
    build(samplePage);
    window->select(SettingsPage::systemHUD);
    showActive();
    QCoreApplication::sendPostedEvents();  // lays the page out
    QWidget* page = window->pageView();
    ASSERT_TRUE(page);
    auto* toggle = page->findChild<ToggleRow*>();
    auto* tiles = page->findChild<TilePicker*>();

    std::vector<QWidget*> expected{window->sidebar()->searchField()->edit()};
    for (SettingsSidebarRow* row : window->sidebar()->rows()) expected.push_back(row);
    expected.push_back(window->previewButton());
    // The switch is made before its row, and still comes after the row's info button.
    expected.push_back(toggle->infoButton());
    expected.push_back(toggle->toggle());
    expected.push_back(page->findChild<SliderRow*>()->slider());
    for (QWidget* tile : tiles->tiles()) expected.push_back(tile);
    expected.push_back(page->findChild<ActionRow*>()->button());
    EXPECT_EQ(window->tabChain(), expected);

    // Tab walks that chain and wraps around.
    window->sidebar()->searchField()->edit()->setFocus();
    for (std::size_t i = 1; i <= expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected[i % expected.size()]) << "after " << i << " tabs";
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), expected.back());

    // Space flips the focused switch.
    toggle->toggle()->setFocus();
    const bool before = harness.settings.replaceSystemHUD();
    QTest::keyClick(toggle->toggle(), Qt::Key_Space);
    EXPECT_EQ(harness.settings.replaceSystemHUD(), !before);
}

}  // namespace

TEST_F(SettingsWindowTest, SaysWhileTheSettingsCantBeSaved)
{
    showActive();
    EXPECT_FALSE(window->saveError()->isVisible());

    // A folder where the file should be: the save fails whatever the user's rights.
    SettingsStore& store = harness.settings.defaults();
    ASSERT_TRUE(QDir().mkpath(store.fileName()));
    harness.settings.setReplaceSystemHUD(!harness.settings.replaceSystemHUD());
    EXPECT_FALSE(store.sync());
    EXPECT_TRUE(window->saveError()->isVisible());
    EXPECT_TRUE(window->saveError()->text().contains(store.fileName())) << window->saveError()->text().toStdString();

    ASSERT_TRUE(QDir().rmdir(store.fileName()));
    EXPECT_TRUE(store.sync()) << "the kept change is saved once there is room for it";
    EXPECT_FALSE(window->saveError()->isVisible());
}
