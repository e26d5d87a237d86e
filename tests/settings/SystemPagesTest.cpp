#include "settings/ActionRow.h"
#include "settings/SettingsCard.h"
#include "settings/SettingsPages.h"
#include "settings/SettingsText.h"
#include "settings/SettingsStyle.h"
#include "settings/SliderRow.h"
#include "settings/ToggleRow.h"

#include "core/AppServices.h"
#include "sensing/PermissionsService.h"
#include "support/AppModelHarness.h"

#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace {

class SystemPagesTest : public ::testing::Test {
protected:
    std::unique_ptr<QWidget> build(SettingsPage page)
    {
        std::unique_ptr<QWidget> view(buildSettingsPage(page, context));
        view->resize(680, 1200);
        view->show();
        return view;
    }

    template <typename T>
    static T* find(QWidget& view, const QString& title)
    {
        for (T* row : view.findChildren<T*>())
            if (row->titleText()->text() == title) return row;
        return nullptr;
    }

    static QStringList texts(QWidget& view)
    {
        QStringList all;
        for (SettingsText* text : view.findChildren<SettingsText*>())
            if (text->isVisibleTo(&view)) all << text->text();
        return all;
    }

    // What the settings file holds once the store has saved, on the next turn of the event loop.
    bool stored(const char* key)
    {
        QCoreApplication::processEvents();
        const SettingsStore file(harness.dir.filePath("settings.ini"));
        return file.value(key).toBool();
    }

    AppModelHarness harness;
    AppSettings& settings = harness.settings;
    SettingsContext context{harness.model, harness.settings};
};

// Every switch of these pages writes its own key to the settings file at once and follows a
// change made elsewhere.
TEST_F(SystemPagesTest, EverySwitchFlipsItsKeyAndFollowsOutsideChanges)
{
    const struct {
        SettingsPage page;
        const char* title;
        const char* key;
    } rows[] = {
        {SettingsPage::systemHUD, "Replace the desktop's volume & brightness HUD", "replaceSystemHUD"},
        {SettingsPage::systemHUD, "Volume", "audioEnabled"},
        {SettingsPage::systemHUD, "Brightness", "displayEnabled"},
        {SettingsPage::systemHUD, "Battery", "batteryEnabled"},
        {SettingsPage::systemHUD, "Devices", "connectivityEnabled"},
        {SettingsPage::systemHUD, "Battery percentage", "showPercentages"},
        {SettingsPage::systemHUD, "Caps Lock", "capsLockEnabled"},
        {SettingsPage::systemHUD, "Focus changes", "focusConfirmEnabled"},
        {SettingsPage::systemHUD, "Camera & microphone in use", "privacyIndicatorsEnabled"},
        {SettingsPage::messages, "Message notifications", "notificationsEnabled"},
        {SettingsPage::messages, "Meeting controls", "meetingControlsEnabled"},
        {SettingsPage::transcribe, "Transcribe", "transcriptionEnabled"},
        {SettingsPage::transcribe, "Type into active field", "dictationInsertEnabled"},
        {SettingsPage::transcribe, "Learn names from the tray", "transcribeUseTrayVocabulary"},
        {SettingsPage::lockScreen, "Lock Screen", "lockScreenEnabled"},
        {SettingsPage::lockScreen, "Weather", "lockScreenWeatherEnabled"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.title);
        const auto view = build(r.page);
        ToggleRow* row = find<ToggleRow>(*view, r.title);
        ASSERT_NE(row, nullptr);
        const bool before = settings.property(r.key).toBool();
        EXPECT_EQ(row->isOn(), before);
        row->toggle()->click();
        EXPECT_EQ(settings.property(r.key).toBool(), !before);
        EXPECT_EQ(stored(r.key), !before) << "written to the file at once";
        settings.setProperty(r.key, before);
        EXPECT_EQ(row->isOn(), before) << "an outside change redraws the switch";
    }
}

TEST_F(SystemPagesTest, DependentRowsAreDisabledAndKeepTheirValue)
{
    const struct {
        SettingsPage page;
        const char* parentKey;
        const char* title;
        const char* key;
    } cases[] = {
        {SettingsPage::lockScreen, "lockScreenEnabled", "Weather", "lockScreenWeatherEnabled"},
        {SettingsPage::transcribe, "transcriptionEnabled", "Type into active field", "dictationInsertEnabled"},
        {SettingsPage::transcribe, "transcriptionEnabled", "Learn names from the tray", "transcribeUseTrayVocabulary"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const auto view = build(c.page);
        ToggleRow* row = find<ToggleRow>(*view, c.title);
        ASSERT_NE(row, nullptr);
        settings.setProperty(c.parentKey, false);
        EXPECT_FALSE(row->isEnabledTo(view.get()));
        QTest::mouseClick(row->toggle(), Qt::LeftButton);
        EXPECT_TRUE(settings.property(c.key).toBool()) << "a disabled switch keeps its value";
        settings.setProperty(c.parentKey, true);
        EXPECT_TRUE(row->isEnabledTo(view.get()));
        EXPECT_TRUE(row->isOn());
    }
}

TEST_F(SystemPagesTest, SystemHUDNoticeAndSlider)
{
    const auto view = build(SettingsPage::systemHUD);
    MediaKeyInterceptor& keys = harness.model.services().mediaKeys();
    const auto noticeShown = [&] { return texts(*view).contains("Accessibility access needed"); };
    const std::tuple<bool, bool, bool> cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    for (const auto& [replace, takeable, shown] : cases) {
        settings.setReplaceSystemHUD(replace);
        keys.setAccessibilityTrusted(takeable);
        EXPECT_EQ(noticeShown(), shown) << replace << takeable;
    }
    for (ActionRow* row : view->findChildren<ActionRow*>()) EXPECT_FALSE(row->button()->isVisibleTo(view.get()));

    auto* slider = view->findChild<SliderRow*>();
    ASSERT_NE(slider, nullptr);
    slider->slider()->setValue(slider->steps().position(2.5));
    for (double d : {settings.activityDuration(), settings.batteryDuration(), settings.soundDuration(),
                     settings.displayDuration(), settings.connectivityDuration()})
        EXPECT_NEAR(d, 2.5, 1e-9);
}

TEST_F(SystemPagesTest, MessagesShowsWhetherNotificationsAreReadOnlyWhileOn)
{
    const auto view = build(SettingsPage::messages);
    EXPECT_TRUE(texts(*view).contains("Not reading desktop notifications"));
    settings.setNotificationsEnabled(false);
    EXPECT_FALSE(texts(*view).contains("Not reading desktop notifications"));
    EXPECT_TRUE(texts(*view).contains("Meeting controls"));
}

TEST_F(SystemPagesTest, TranscribeMicrophoneRowLeadsToPermissions)
{
    std::vector<std::optional<QString>> opened;
    harness.model.openSettings = [&](std::optional<QString> page) { opened.push_back(page); };
    for (const bool granted : {false, true}) {
        harness.permissions.report(
            false, granted ? DesktopPermissions::Microphone::available : DesktopPermissions::Microphone::unknown,
            false);
        const auto view = build(SettingsPage::transcribe);
        ActionRow* row = view->findChild<ActionRow*>();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->button()->title(), granted ? "Permissions" : "Set up");
        row->button()->click();
    }
    EXPECT_EQ(opened, (std::vector<std::optional<QString>>{"permissions", "permissions"}));
}

// The recogniser this app runs takes no word hints; the row says so instead of promising them.
TEST_F(SystemPagesTest, TrayWordsRowSaysPlainlyTheRecogniserTakesNoHints)
{
    const auto view = build(SettingsPage::transcribe);
    ToggleRow* row = find<ToggleRow>(*view, "Learn names from the tray");
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->help());
    EXPECT_TRUE(row->help()->contains(QStringLiteral("takes no word hints"))) << row->help()->toStdString();
    EXPECT_FALSE(row->help()->contains(QStringLiteral("are given to the recogniser")));
}

TEST_F(SystemPagesTest, PermissionsCountsFollowTheDesktopAndUnavailableKindsOfferNothing)
{
    const auto view = build(SettingsPage::permissions);
    const auto captions = [&] {
        QStringList all;
        for (SettingsCard* card : view->findChildren<SettingsCard*>())
            if (card->caption()) all << card->caption()->text();
        return all;
    };
    EXPECT_EQ(captions(),
              QStringList({"Needed for the basics · 0 of 1 granted", "Optional features · 0 of 6 granted"}));
    harness.permissions.report(true, DesktopPermissions::Microphone::available, true);
    EXPECT_EQ(captions(),
              QStringList({"Needed for the basics · 1 of 1 granted", "Optional features · 2 of 6 granted"}));
    EXPECT_EQ(texts(*view).count("Not available on this desktop"), 0) << "what the desktop lacks, it does otherwise";
    EXPECT_EQ(texts(*view).count("Not needed here"), 2);
    EXPECT_TRUE(texts(*view).contains(PermissionsService::reason(PermissionsService::Kind::fullDisk, true) + " " +
                                      PermissionsService::standIn(PermissionsService::Kind::fullDisk)));
    int buttons = 0;
    for (QPushButton* button : view->findChildren<QPushButton*>()) buttons += button->isVisibleTo(view.get());
    EXPECT_EQ(buttons, 2) << "only the calendar and browser control are left to grant";
}

TEST_F(SystemPagesTest, LockScreenLocationRowFollowsThePin)
{
    const auto view = build(SettingsPage::lockScreen);
    auto* location = find<SettingsRow>(*view, "My location");
    ASSERT_NE(location, nullptr);
    EXPECT_FALSE(location->trailing()->isVisibleTo(view.get())) << "no \"Use My Location\" while unpinned";

    settings.setWeatherCityName("Lisbon");
    EXPECT_EQ(location->titleText()->text(), "Lisbon");
    ASSERT_TRUE(location->trailing()->isVisibleTo(view.get()));
    static_cast<QPushButton*>(location->trailing())->click();
    EXPECT_EQ(settings.weatherCityName(), "");
    EXPECT_EQ(location->titleText()->text(), "My location");
}

// Relative luminance of an sRGB colour, for contrast ratios.
double luminance(QRgb pixel)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) + 0.0722 * channel(qBlue(pixel));
}

// The city field's placeholder reads on its dark box, in the window's colours, as a caption does.
TEST_F(SystemPagesTest, TheCityPlaceholderReadsOnItsBox)
{
    const auto view = build(SettingsPage::lockScreen);
    SettingsStyle::applyDarkPalette(*view);  // as the settings window gives its pages
    auto* field = view->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->placeholderText(), "Search for a city\u2026");
    const QImage shot = view->grab().toImage();
    const QRect area(field->mapTo(view.get(), QPoint(0, 0)) * shot.devicePixelRatio(),
                     field->size() * shot.devicePixelRatio());
    // The box is the commonest colour there, the placeholder's strokes the one furthest from it.
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ++counts[shot.pixel(x, y) | 0xff000000u];
    const QRgb box = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                         return a.second < b.second;
                     })->first;
    double contrast = 1;
    for (const auto& [pixel, count] : counts) {
        const auto [dark, light] = std::minmax({luminance(pixel), luminance(box)});
        contrast = std::max(contrast, (light + 0.05) / (dark + 0.05));
    }
    EXPECT_GE(contrast, 4.5) << "box " << qGray(box);
}

// A development build has no service address: the page says so rather than that checks fail.
TEST_F(SystemPagesTest, AboutInABuildWithoutAnUpdateServiceSaysSo)
{
    settings.setWebServiceBaseURL(QString());
    const auto view = build(SettingsPage::about);
    const QStringList shown = texts(*view);
    EXPECT_FALSE(shown.contains("Couldn't check for updates"));
    EXPECT_TRUE(shown.contains("No update service in this build"));
    EXPECT_TRUE(shown.contains("Not available in this build")) << "the changelog";
    for (QPushButton* button : view->findChildren<QPushButton*>()) {
        if (!button->isVisibleTo(view.get())) continue;
        const QString title = static_cast<SettingsButton*>(button)->title();
        EXPECT_NE(title, "Check Now");
        EXPECT_NE(title, "Load");
    }
}

TEST_F(SystemPagesTest, AboutSaysUpToDateOnlyAfterACheckAndResetsEverything)
{
    settings.setWebServiceBaseURL("https://127.0.0.1:9");  // a service that answers nothing
    const auto view = build(SettingsPage::about);
    UpdateService& updates = harness.model.services().updates();
    EXPECT_TRUE(texts(*view).contains("Couldn't check for updates"));
    EXPECT_FALSE(texts(*view).contains("You're up to date"));
    updates.setLastCheckedAt(QDateTime::currentDateTimeUtc());
    EXPECT_TRUE(texts(*view).contains("You're up to date"));
    updates.setAvailable(UpdateService::Info{"9.0", {}, {}, {}});
    EXPECT_TRUE(texts(*view).contains("Update available: v9.0"));
    updates.setLastError(QStringLiteral("The downloaded update failed its signature check and was not installed."));
    EXPECT_TRUE(texts(*view).contains("The downloaded update failed its signature check and was not installed."));

    settings.setReplaceSystemHUD(false);
    settings.setActivityDuration(7);
    auto* reset = find<SettingsRow>(*view, "Reset all settings");
    ASSERT_NE(reset, nullptr);
    static_cast<QPushButton*>(reset->trailing())->click();
    EXPECT_TRUE(settings.replaceSystemHUD());
    EXPECT_DOUBLE_EQ(settings.activityDuration(), 3.8);
}

}  // namespace
