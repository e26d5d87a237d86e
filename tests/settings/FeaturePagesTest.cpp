#include "settings/SettingsBlocks.h"
#include "settings/PermissionsPage.h"
#include "settings/SettingsPages.h"
#include "settings/SkinAppIconStore.h"

#include "calendar/CalendarService.h"
#include "core/AppServices.h"
#include "media/MediaRemoteService.h"
#include "sensing/PermissionsService.h"
#include "sensing/TrackpadGestureService.h"
#include "shell/kit/IslandTheme.h"
#include "support/AppModelHarness.h"
#include "tray/TrayStore.h"

#include <QComboBox>
#include <QFile>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using BoolGetter = bool (AppSettings::*)() const;
using BoolSetter = void (AppSettings::*)(const bool&);

template <typename Row>
Row* rowTitled(QWidget* page, const QString& title)
{
    for (Row* row : page->findChildren<Row*>()) {
        if (row->titleText()->text() == title) return row;
    }
    return nullptr;
}

QStringList visibleRowTitles(QWidget* page)
{
    QStringList titles;
    for (SettingsRow* row : page->findChildren<SettingsRow*>()) {
        if (row->isVisibleTo(page)) titles.append(row->titleText()->text());
    }
    return titles;
}

QStringList visibleCardHeaders(QWidget* page)
{
    QStringList headers;
    for (SettingsCard* card : page->findChildren<SettingsCard*>()) {
        if (card->isVisibleTo(page)) headers.append(card->caption() ? card->caption()->text() : QStringLiteral("-"));
    }
    return headers;
}

class FeaturePagesTest : public ::testing::Test {
protected:
    FeaturePagesTest()
    {
        // No app is installed here: every catalogue app shows its glyph.
        SkinAppIconStore::setLookup([](const QString&) { return std::nullopt; });
    }
    ~FeaturePagesTest() override
    {
        SkinAppIconStore::setLookup([](const QString&) { return std::nullopt; });
    }

    std::unique_ptr<QWidget> build(SettingsPage page)
    {
        std::unique_ptr<QWidget> view(buildSettingsPage(page, context));
        view->resize(640, 2400);
        return view;
    }
    // What the settings file holds under `key` once the store has saved (on the next turn of the
    // event loop), as another process reads it.
    QVariant stored(const QString& key)
    {
        QCoreApplication::processEvents();
        const SettingsStore file(harness.dir.filePath("settings.ini"));
        return file.value(key);
    }

    AppModelHarness harness;
    AppSettings& settings = harness.settings;
    SettingsContext context{harness.model, harness.settings};
};

struct SwitchCase {
    SettingsPage page;
    const char* title;
    const char* key;
    BoolGetter get;
    BoolSetter set;
};

TEST_F(FeaturePagesTest, EverySwitchWritesItsKeyAtOnceAndFollowsOutsideChanges)
{
    static const SwitchCase cases[] = {
        {SettingsPage::general, "Show on all workspaces", "showOnAllSpaces", &AppSettings::showOnAllSpaces,
         &AppSettings::setShowOnAllSpaces},
        {SettingsPage::general, "Hide in fullscreen", "hideInFullscreen", &AppSettings::hideInFullscreen,
         &AppSettings::setHideInFullscreen},
        {SettingsPage::general, "Floating island", "forceFloatingIsland", &AppSettings::forceFloatingIsland,
         &AppSettings::setForceFloatingIsland},
        {SettingsPage::general, "Outline on light wallpapers", "contrastOutlineV2", &AppSettings::contrastOutline,
         &AppSettings::setContrastOutline},
        {SettingsPage::general, "Hover haptic", "hoverHaptic", &AppSettings::hoverHaptic, &AppSettings::setHoverHaptic},
        {SettingsPage::general, "Haptic feedback", "hapticFeedback", &AppSettings::hapticFeedback,
         &AppSettings::setHapticFeedback},
        {SettingsPage::general, "Sound effects", "soundEffectsEnabled", &AppSettings::soundEffectsEnabled,
         &AppSettings::setSoundEffectsEnabled},
        {SettingsPage::nowPlaying, "Now Playing", "mediaEnabled", &AppSettings::mediaEnabled,
         &AppSettings::setMediaEnabled},
        {SettingsPage::calendar, "Calendar", "calendarEnabled", &AppSettings::calendarEnabled,
         &AppSettings::setCalendarEnabled},
        {SettingsPage::calendar, "Focus Timer", "focusEnabled", &AppSettings::focusEnabled,
         &AppSettings::setFocusEnabled},
        {SettingsPage::tray, "Tray", "shelfEnabled", &AppSettings::shelfEnabled, &AppSettings::setShelfEnabled},
        {SettingsPage::tray, "Capture clipboard", "clipboardCaptureEnabled", &AppSettings::clipboardCaptureEnabled,
         &AppSettings::setClipboardCaptureEnabled},
        {SettingsPage::tray, "Capture screenshots & recordings", "screenCaptureTrayEnabled",
         &AppSettings::screenCaptureTrayEnabled, &AppSettings::setScreenCaptureTrayEnabled},
        {SettingsPage::tray, "Capture sound", "captureSoundEnabled", &AppSettings::captureSoundEnabled,
         &AppSettings::setCaptureSoundEnabled},
        {SettingsPage::tray, "Double swipe down after capture", "trayQuickRevealEnabled",
         &AppSettings::trayQuickRevealEnabled, &AppSettings::setTrayQuickRevealEnabled},
        {SettingsPage::tray, "Three fingers down over the notch", "trayNotchSwipeEnabled",
         &AppSettings::trayNotchSwipeEnabled, &AppSettings::setTrayNotchSwipeEnabled},
        {SettingsPage::tray, "Downloads", "downloadsEnabled", &AppSettings::downloadsEnabled,
         &AppSettings::setDownloadsEnabled},
        {SettingsPage::tray, "Add finished downloads to tray", "downloadsToTray", &AppSettings::downloadsToTray,
         &AppSettings::setDownloadsToTray},
        {SettingsPage::apps, "App skins", "skinsEnabled", &AppSettings::skinsEnabled, &AppSettings::setSkinsEnabled},
        {SettingsPage::apps, "Browser skins", "browserSkinsEnabled", &AppSettings::browserSkinsEnabled,
         &AppSettings::setBrowserSkinsEnabled},
        {SettingsPage::apps, "AI agent skins", "agentSkinsEnabled", &AppSettings::agentSkinsEnabled,
         &AppSettings::setAgentSkinsEnabled},
        {SettingsPage::apps, "Compact page controls", "browserCompactControlsEnabled",
         &AppSettings::browserCompactControlsEnabled, &AppSettings::setBrowserCompactControlsEnabled},
        {SettingsPage::apps, "Keep running agents in the notch", "agentBackgroundEnabled",
         &AppSettings::agentBackgroundEnabled, &AppSettings::setAgentBackgroundEnabled},
        {SettingsPage::apps, "Show Claude plan limits", "claudeUsageEnabled", &AppSettings::claudeUsageEnabled,
         &AppSettings::setClaudeUsageEnabled},
        {SettingsPage::apps, "Approve Claude Code permissions from the notch", "agentPermissionsEnabled",
         &AppSettings::agentPermissionsEnabled, &AppSettings::setAgentPermissionsEnabled},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.title);
        const auto page = build(c.page);
        ToggleRow* row = rowTitled<ToggleRow>(page.get(), c.title);
        ASSERT_NE(row, nullptr);
        const bool before = (settings.*c.get)();
        EXPECT_EQ(row->isOn(), before);

        QTest::mouseClick(row->toggle(), Qt::LeftButton);
        EXPECT_EQ((settings.*c.get)(), !before);
        EXPECT_EQ(stored(c.key).toBool(), !before) << "written to the file at once";
        EXPECT_EQ(row->isOn(), !before);

        std::invoke(c.set, settings, before);
        EXPECT_EQ(row->isOn(), before) << "an outside change redraws the switch";
    }
}

TEST_F(FeaturePagesTest, DependentControlsAreDisabledAndKeepTheirValues)
{
    const auto page = build(SettingsPage::tray);
    ToggleRow* toTray = rowTitled<ToggleRow>(page.get(), "Add finished downloads to tray");
    settings.setDownloadsEnabled(false);
    QTest::mouseClick(toTray->toggle(), Qt::LeftButton);
    EXPECT_TRUE(settings.downloadsToTray()) << "disabled while downloads are off";
    settings.setDownloadsEnabled(true);
    EXPECT_TRUE(toTray->isEnabled());

    SliderRow* window = page->findChild<SliderRow*>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->chip()->text(), "20s");
    settings.setTrayQuickRevealEnabled(false);
    EXPECT_FALSE(window->isEnabled());
    EXPECT_DOUBLE_EQ(settings.trayQuickRevealSeconds(), 20);
    settings.setTrayQuickRevealEnabled(true);
    window->slider()->setValue(window->steps().position(30));
    EXPECT_DOUBLE_EQ(settings.trayQuickRevealSeconds(), 30);
    EXPECT_EQ(window->chip()->text(), "30s");
}

TEST_F(FeaturePagesTest, OnGnomeTheThreeFingerSwitchWarnsThatTheDesktopTakesTheGestureToo)
{
    TrackpadGestureService& gestures = harness.model.services().trackpadGestures();
    for (const char* desktop : {"ubuntu:GNOME", "KDE", "GNOME-Flashback:GNOME"}) {
        SCOPED_TRACE(desktop);
        gestures.currentDesktop = desktop;
        const bool gnome = QByteArray(desktop) == "ubuntu:GNOME";
        settings.setTrayNotchSwipeEnabled(false);
        const auto page = build(SettingsPage::tray);
        ActionRow* warning = nullptr;
        for (ActionRow* row : page->findChildren<ActionRow*>())
            if (row->titleText()->text() == "GNOME is using this gesture too") warning = row;
        ASSERT_NE(warning, nullptr);
        EXPECT_TRUE(warning->isHidden()) << "not while the switch is off";
        settings.setTrayNotchSwipeEnabled(true);
        EXPECT_EQ(!warning->isHidden(), gnome);
        if (!gnome) continue;
        QTest::mouseClick(warning->button(), Qt::LeftButton);
        EXPECT_FALSE(settings.trayNotchSwipeEnabled());
        EXPECT_TRUE(warning->isHidden());
    }
}

TEST_F(FeaturePagesTest, HapticSwitchesSayWhyTheyCannotBeFlippedWithoutAHapticDevice)
{
    Haptics::install(&settings, nullptr);
    const auto page = build(SettingsPage::general);
    for (const char* title : {"Hover haptic", "Haptic feedback"}) {
        ToggleRow* row = rowTitled<ToggleRow>(page.get(), title);
        ASSERT_NE(row, nullptr);
        QTest::mouseClick(row->toggle(), Qt::LeftButton);
        EXPECT_TRUE(row->isOn()) << title;
        EXPECT_FALSE(row->toggle()->showsOn()) << title << ": drawn off, not in the accent";
        ASSERT_TRUE(row->help().has_value()) << title;
        EXPECT_TRUE(row->help()->contains("no haptic device")) << title;
    }
    EXPECT_TRUE(settings.hoverHaptic());
    EXPECT_TRUE(settings.hapticFeedback());
}

TEST_F(FeaturePagesTest, GeneralPageLaunchesAtLoginThroughTheAutostartEntry)
{
    const auto page = build(SettingsPage::general);
    ToggleRow* launch = rowTitled<ToggleRow>(page.get(), "Launch at login");
    ASSERT_NE(launch, nullptr);
    EXPECT_EQ(launch->infoButton(), nullptr) << "no error, no info button";
    QTest::mouseClick(launch->toggle(), Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(harness.loginItem.entryPath()));
    EXPECT_TRUE(launch->isOn());
    QTest::mouseClick(launch->toggle(), Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(harness.loginItem.entryPath()));
    EXPECT_FALSE(launch->isOn());
}

TEST_F(FeaturePagesTest, GeneralPageShowsALoginItemFailureInTheRowsHelp)
{
    // The autostart folder cannot be created where a file is in the way.
    QFile blocker(harness.dir.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    const AutostartEntry blocked(blocker.fileName() + "/autostart");
    AppSettings blockedSettings(std::make_unique<SettingsStore>(harness.dir.filePath("other.ini")), harness.secrets,
                                blocked);
    SettingsContext blockedContext{harness.model, blockedSettings};
    const std::unique_ptr<QWidget> page(buildGeneralPage(blockedContext));

    ToggleRow* launch = rowTitled<ToggleRow>(page.get(), "Launch at login");
    QTest::mouseClick(launch->toggle(), Qt::LeftButton);
    EXPECT_FALSE(launch->isOn()) << "springs back to the real state";
    ASSERT_NE(launch->infoButton(), nullptr);
    EXPECT_EQ(launch->help(), blockedSettings.launchAtLoginError());
    EXPECT_FALSE(launch->help()->isEmpty());
}

TEST_F(FeaturePagesTest, GeneralPageAnimationTilesStoreTheirSpeeds)
{
    const auto page = build(SettingsPage::general);
    TilePicker* picker = page->findChild<TilePicker*>();
    ASSERT_NE(picker, nullptr);
    const auto chosen = [&] {
        for (TilePickerTile* tile : picker->tiles()) {
            if (tile->isChosen()) return tile->option().id;
        }
        return QString();
    };
    EXPECT_EQ(chosen(), "fast");
    const std::pair<int, double> clicks[] = {{0, 0.55}, {2, 0.24}, {1, 0.4}};
    for (const auto& [index, speed] : clicks) {
        QTest::mouseClick(picker->tiles()[index], Qt::LeftButton);
        EXPECT_DOUBLE_EQ(settings.animationSpeed(), speed);
        EXPECT_EQ(chosen(), picker->tiles()[index]->option().id);
    }
    settings.setAnimationSpeed(0.5);
    EXPECT_EQ(chosen(), "smooth") << "a speed stored elsewhere picks its tile";
}

TEST_F(FeaturePagesTest, NowPlayingShowsTheTrackAndTheIdleCardOnlyWithBackgroundAgents)
{
    const auto page = build(SettingsPage::nowPlaying);
    QStringList texts;
    for (SettingsText* text : page->findChildren<SettingsText*>()) texts.append(text->text());
    EXPECT_TRUE(texts.contains(MediaState::placeholder().title));

    MediaState track;
    track.title = "Rock & Roll";
    track.artist = "<b>Band</b>";
    harness.model.services().media().setState(track);
    texts.clear();
    for (SettingsText* text : page->findChildren<SettingsText*>()) texts.append(text->text());
    EXPECT_TRUE(texts.contains("Rock & Roll"));
    EXPECT_TRUE(texts.contains("<b>Band</b>"));

    EXPECT_EQ(visibleCardHeaders(page.get()), (QStringList{"-", "Current source", "Idle island"}));
    settings.setAgentBackgroundEnabled(false);
    EXPECT_EQ(visibleCardHeaders(page.get()), (QStringList{"-", "Current source"}));
    settings.setAgentBackgroundEnabled(true);

    TilePicker* picker = page->findChild<TilePicker*>();
    QTest::mouseClick(picker->tiles()[1], Qt::LeftButton);
    EXPECT_EQ(settings.ambientPreference(), AmbientPreference::media);
    EXPECT_TRUE(picker->tiles()[1]->isChosen());

    SettingsButton* show = nullptr;
    for (SettingsButton* button : page->findChildren<SettingsButton*>()) {
        if (button->title() == "Show") show = button;
    }
    settings.setMediaEnabled(false);
    QTest::mouseClick(show, Qt::LeftButton);
    EXPECT_EQ(harness.model.selectedActivity(), island::IslandActivity::media);
    EXPECT_TRUE(harness.model.isPinnedOpen());
}

TEST_F(FeaturePagesTest, CalendarPageListsCalendarsByAccountAndExcludesUntickedOnes)
{
    CalendarService& calendar = harness.model.services().calendar();
    calendar.setAvailableCalendars(
        {{"w1", "Meetings", "Work", {1, 0, 0, 1}}, {"w2", "Rota", "Work", {}}, {"p1", "Home", "Personal", {}}});
    settings.setExcludedCalendarIDs({"deleted"});
    const auto page = build(SettingsPage::calendar);
    EXPECT_EQ(visibleCardHeaders(page.get()), (QStringList{"Calendar", "Calendars", "Permission", "Focus timer"}));

    SettingsRow* rota = rowTitled<SettingsRow>(page.get(), "Rota");
    SettingsRow* home = rowTitled<SettingsRow>(page.get(), "Home");
    ASSERT_TRUE(rota && home);
    EXPECT_FALSE(home->hasDivider());
    EXPECT_TRUE(rota->hasDivider());
    QStringList sources;
    for (SettingsText* text : page->findChildren<SettingsText*>()) {
        if (text->text() == "Work" || text->text() == "Personal") sources.append(text->text());
    }
    EXPECT_EQ(sources, (QStringList{"Work", "Personal"})) << "each account named once";

    QTest::mouseClick(rota->trailing()->findChild<SettingsSwitch*>(), Qt::LeftButton);
    EXPECT_EQ(settings.excludedCalendarIDs(), (QSet<QString>{"deleted", "w2"}));
    QTest::mouseClick(rota->trailing()->findChild<SettingsSwitch*>(), Qt::LeftButton);
    EXPECT_EQ(settings.excludedCalendarIDs(), (QSet<QString>{"deleted"}));

    settings.setCalendarEnabled(false);
    EXPECT_EQ(visibleCardHeaders(page.get()), (QStringList{"Calendar", "Permission", "Focus timer"}));
    settings.setCalendarEnabled(true);
    calendar.setAvailableCalendars({});
    EXPECT_EQ(visibleCardHeaders(page.get()), (QStringList{"Calendar", "Permission", "Focus timer"}));
}

TEST_F(FeaturePagesTest, CalendarAccessRowFollowsTheServiceAndSourcesCanBeRemoved)
{
    CalendarService& calendar = harness.model.services().calendar();
    settings.setCalendarSourcePaths({"/srv/cal/team.ics", "/srv/cal/more"});
    const auto page = build(SettingsPage::calendar);
    ActionRow* access = page->findChild<ActionRow*>();
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->titleText()->text(), "Calendar access not requested");
    calendar.setAuthorizationStatus(CalendarAuthorization::fullAccess);
    EXPECT_EQ(access->titleText()->text(), "Calendar access granted");
    EXPECT_EQ(access->button()->title(), "Refresh");
    // Green as on the Permissions page, not the accent (red by default).
    EXPECT_EQ(access->symbolColor(), permissionspage::grantedColor());
    EXPECT_NE(access->symbolColor(), IslandTheme::accent());
    // Access that can add events but not read them is of no use to the island: the row reads it
    // as the Permissions page does.
    calendar.setAuthorizationStatus(CalendarAuthorization::writeOnly);
    EXPECT_EQ(access->titleText()->text(), "Calendar access denied");
    EXPECT_EQ(access->symbolColor(), permissionspage::deniedColor());
    const auto permissions = harness.model.makePermissionsService();
    EXPECT_EQ(permissions->status(PermissionsService::Kind::calendar), PermissionsService::Status::denied);

    SettingsRow* team = rowTitled<SettingsRow>(page.get(), "/srv/cal/team.ics");
    ASSERT_NE(team, nullptr);
    QTest::mouseClick(static_cast<SettingsButton*>(team->trailing()), Qt::LeftButton);
    EXPECT_EQ(settings.calendarSourcePaths(), QStringList{"/srv/cal/more"});
    EXPECT_EQ(rowTitled<SettingsRow>(page.get(), "/srv/cal/team.ics"), nullptr);
}

TEST_F(FeaturePagesTest, TrayItemsAndDriveRow)
{
    const auto page = build(SettingsPage::tray);
    SettingsButton* clear = nullptr;
    SettingsButton* connect = nullptr;
    for (SettingsButton* button : page->findChildren<SettingsButton*>()) {
        if (button->title() == "Clear") clear = button;
        if (button->title() == "Connect…") connect = button;
    }
    ASSERT_TRUE(clear && connect);
    EXPECT_FALSE(clear->isEnabled()) << "nothing to clear";
    QStringList texts;
    for (SettingsText* text : page->findChildren<SettingsText*>()) texts.append(text->text());
    EXPECT_TRUE(texts.contains("0 items"));
    EXPECT_TRUE(texts.contains("Not connected"));
    EXPECT_FALSE(connect->isEnabled()) << "no sign-in to offer";

    // Items, pinned ones too, are cleared without asking.
    TrayItem note;
    note.id = QUuid::createUuid();
    note.text = "a note";
    TrayItem pinned = note;
    pinned.id = QUuid::createUuid();
    pinned.pinned = true;
    TrayStore& tray = harness.model.services().shelf();
    tray.setItems({note, pinned});
    EXPECT_TRUE(clear->isEnabled());
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(tray.items().isEmpty());
    EXPECT_FALSE(clear->isEnabled());

    harness.model.services().cloudShare().setPhase(CloudShareService::Phase::connecting());
    texts.clear();
    for (SettingsText* text : page->findChildren<SettingsText*>()) texts.append(text->text());
    EXPECT_TRUE(texts.contains("Waiting for browser sign-in…"));
}

TEST_F(FeaturePagesTest, AppsPageCardsFollowTheSkinSwitches)
{
    const auto page = build(SettingsPage::apps);
    EXPECT_EQ(visibleCardHeaders(page.get()), (QStringList{"-", "Individual apps", "Browser options", "AI agents"}));
    const QStringList titles = visibleRowTitles(page.get());
    EXPECT_TRUE(titles.contains("Claude stays while working"));
    EXPECT_TRUE(titles.contains("Codex metric"));
    EXPECT_FALSE(titles.contains("Antigravity metric"));

    settings.setBrowserSkinsEnabled(false);
    EXPECT_EQ(visibleCardHeaders(page.get()), (QStringList{"-", "Individual apps", "AI agents"}));
    settings.setBrowserSkinsEnabled(true);
    settings.setAgentBackgroundEnabled(false);
    EXPECT_FALSE(visibleRowTitles(page.get()).contains("Claude stays while working"));
    EXPECT_TRUE(visibleRowTitles(page.get()).contains("Claude metric"));
    settings.setAgentBackgroundEnabled(true);
    settings.setSkinsEnabled(false);
    EXPECT_EQ(visibleCardHeaders(page.get()), QStringList{"-"});
    EXPECT_EQ(visibleRowTitles(page.get()), QStringList{"App skins"});
    settings.setSkinsEnabled(true);
    EXPECT_EQ(visibleCardHeaders(page.get()).size(), 4);

    // An app's switch suppresses its identifier and every alias; a stay switch lists the agent.
    QWidget* appRow = nullptr;
    for (SettingsText* text : page->findChildren<SettingsText*>()) {
        if (text->text() == "Antigravity") appRow = text->parentWidget();
    }
    ASSERT_NE(appRow, nullptr);
    QTest::mouseClick(appRow->findChild<SettingsSwitch*>(), Qt::LeftButton);
    EXPECT_EQ(settings.suppressedSkinBundleIDs(),
              (QStringList{"com.google.antigravity", "com.google.antigravity-ide"}));
    QTest::mouseClick(appRow->findChild<SettingsSwitch*>(), Qt::LeftButton);
    EXPECT_TRUE(settings.suppressedSkinBundleIDs().isEmpty());
    QTest::mouseClick(rowTitled<ToggleRow>(page.get(), "Codex stays while working")->toggle(), Qt::LeftButton);
    EXPECT_EQ(settings.agentBackgroundSuppressedIDs().size(), 1);

    // The metric menus read "Tokens" by default and store the chosen metric under the agent.
    QComboBox* menu = page->findChild<QComboBox*>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->currentText(), "Tokens");
    menu->activated(2);
    EXPECT_EQ(settings.agentMetricByBundleID().size(), 1);
    EXPECT_EQ(settings.agentMetricByBundleID().first(), "context");
}

}  // namespace
