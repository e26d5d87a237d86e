#include "shell/status/StatusRules.h"

#include "core/FlashBoard.h"
#include "media/WeatherService.h"
#include "platform/fakes/FakeCaptureDeviceUse.h"
#include "sensing/DownloadsMonitor.h"
#include "sensing/PrivacyUseMonitor.h"
#include "shell/island/CompactFlanks.h"
#include "shell/kit/IslandLabel.h"
#include "shell/status/CompactAccessoryViews.h"
#include "shell/kit/SymbolIcon.h"
#include "support/KeptFlanks.h"
#include "support/SettingsFixture.h"
#include "foundation/ByteCountText.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

const QColor kDimmed = QColor::fromRgbF(1, 1, 1, 0.45f);

// Numbers written as in English while a test runs.
struct EnglishNumbers {
    EnglishNumbers() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~EnglishNumbers() { QLocale::setDefault(previous); }
    QLocale previous;
};

// The labels of a view that are on screen, in creation order.
QStringList shownTexts(const QWidget& view)
{
    QStringList texts;
    for (const IslandLabel* label : view.findChildren<IslandLabel*>()) {
        if (label->isVisibleTo(&view)) texts << (label->text().isEmpty() ? label->symbol() : label->text());
    }
    return texts;
}

}  // namespace

TEST(CompactAccessoryRules, FlashesSayOnInTheirColourOrADimmedOff)
{
    const struct {
        ToggleFlash flash;
        bool on;
        FlashLook look;
    } cases[] = {
        {ToggleFlash::capsLock, true, {"capslock.fill", Qt::white, "On", 16}},
        {ToggleFlash::capsLock, false, {"capslock.fill", kDimmed, "Off", 16}},
        {ToggleFlash::dnd, true, {"moon.fill", IslandTheme::systemIndigo(), "On"}},
        {ToggleFlash::dnd, false, {"moon.fill", kDimmed, "Off"}},
    };
    for (const auto& c : cases) EXPECT_EQ(flashLook(c.flash, c.on), c.look) << c.look.symbol.toStdString() << c.on;

    // Each flash's glyph stands about as tall as its label's size.
    for (const ToggleFlash flash : {ToggleFlash::capsLock, ToggleFlash::dnd}) {
        const FlashLook look = flashLook(flash, true);
        const double ink =
            SymbolIcon::outline(look.symbol).boundingRect().height() * look.symbolSize * SymbolIcon::kEmPerFontSize;
        EXPECT_NEAR(ink, FlashLook::kFlashTextSize, 1.5) << look.symbol.toStdString();
    }
}

TEST(CompactAccessoryRules, PrivacyShowsWhatIsInUseAndTurnsGreenForTheCamera)
{
    const PrivacySymbol camera{"video.fill", IslandTheme::systemGreen()};
    const PrivacySymbol microphone{"mic.fill", IslandTheme::systemOrange()};
    EXPECT_EQ(privacySymbols(true, true), QList<PrivacySymbol>({camera, microphone}));
    EXPECT_EQ(privacySymbols(false, true), QList<PrivacySymbol>({microphone}));
    EXPECT_EQ(privacySymbols(true, false), QList<PrivacySymbol>({camera}));
    EXPECT_TRUE(privacySymbols(false, false).isEmpty());
    EXPECT_EQ(privacyLabelColor(true), IslandTheme::systemGreen());
    EXPECT_EQ(privacyLabelColor(false), IslandTheme::systemOrange());
}

TEST(CompactAccessoryRules, DownloadTexts)
{
    EnglishNumbers english;
    for (const auto& [count, text] :
         {std::pair{0, "Download"}, {1, "Download"}, {2, "2 downloads"}, {12, "12 downloads"}})
        EXPECT_EQ(downloadLabel(count), text) << count;

    const std::pair<std::int64_t, const char*> sizes[] = {
        {0, "0 bytes"},           {1, "1 byte"},
        {999, "999 bytes"},       {1000, "1 KB"},
        {512'000, "512 KB"},      {999'499, "999 KB"},
        {999'500, "1.0 MB"},      {12'400'000, "12.4 MB"},
        {999'960'000, "1.00 GB"}, {1'234'567'890, "1.23 GB"},
    };
    for (const auto& [bytes, text] : sizes) EXPECT_EQ(byteCountText(bytes), text) << bytes;
}

TEST(CompactAccessoryRules, LockScreenTemperatureNeedsTheSettingAndAReading)
{
    EXPECT_EQ(lockScreenTemperature(true, 7), "7°");
    EXPECT_EQ(lockScreenTemperature(true, -3), "-3°");
    EXPECT_EQ(lockScreenTemperature(true, std::nullopt), std::nullopt);
    EXPECT_EQ(lockScreenTemperature(false, 7), std::nullopt);
}

TEST(CompactAccessoryViews, PrivacyAndFlashesFollowTheirSources)
{
    SettingsFixture f;
    KeptFlanks flanks;
    FakeCaptureDeviceUse devices;
    PrivacyUseMonitor monitor(devices);
    monitor.start();
    CompactPrivacyIslandView privacy(monitor, flanks, 214);
    devices.report(false, true);
    EXPECT_EQ(shownTexts(privacy), QStringList({"mic.fill", "On"}));
    devices.report(true, true);
    EXPECT_EQ(shownTexts(privacy), QStringList({"video.fill", "mic.fill", "On"}));
    EXPECT_EQ(privacy.findChildren<IslandLabel*>().last()->color(), IslandTheme::systemGreen());
    EXPECT_TRUE(flanks.measured().contains(FlankKey::accessory(CompactAccessory::privacy)));

    FlashBoard flashes(f.settings, f.scheduler);
    CompactCapsLockIslandView caps(flashes, flanks, 214);
    EXPECT_EQ(shownTexts(caps), QStringList({"capslock.fill", "Off"}));
    flashes.raiseCapsLock(true);
    EXPECT_EQ(shownTexts(caps), QStringList({"capslock.fill", "On"}));
}

TEST(CompactAccessoryViews, DownloadsAndWeatherShowOnlyWithTheirData)
{
    EnglishNumbers english;
    SettingsFixture f;
    KeptFlanks flanks;
    DownloadsMonitor monitor(f.scheduler);
    CompactDownloadIslandView downloads(monitor, f.settings, f.scheduler, flanks, 214);
    EXPECT_EQ(downloads.flanks(), nullptr);
    EXPECT_FALSE(flanks.measured().contains(FlankKey::accessory(CompactAccessory::download)));
    monitor.setActive(DownloadProgress{12'400'000, 2});
    ASSERT_NE(downloads.flanks(), nullptr);
    EXPECT_EQ(shownTexts(downloads), QStringList({"arrow.down.circle", "2 downloads", "12.4 MB"}));
    monitor.setActive(DownloadProgress{13'000'000, 1});
    EXPECT_EQ(shownTexts(downloads), QStringList({"arrow.down.circle", "Download", "13.0 MB"}));
    monitor.setActive(std::nullopt);
    EXPECT_EQ(downloads.flanks(), nullptr);

    f.settings.setLockScreenWeatherEnabled(true);
    WeatherService weather(f.scheduler, f.settings);
    CompactLockedIslandView locked(weather, f.settings, flanks, 214);
    EXPECT_EQ(shownTexts(locked), QStringList({"lock.fill"}));
    weather.setTemperatureC(7);
    EXPECT_EQ(shownTexts(locked), QStringList({"lock.fill", weather.symbol(), "7°"}));
    f.settings.setLockScreenWeatherEnabled(false);
    EXPECT_EQ(shownTexts(locked), QStringList({"lock.fill"}));
}

TEST(NumericRoll, OnlyTheCharactersThatChangeMoveCountedFromTheRight)
{
    const struct {
        const char* from;
        const char* to;
        std::vector<bool> changed;
    } cases[] = {
        {"12.4 MB", "12.9 MB", {false, false, false, true, false, false, false}},
        {"9:59", "10:00", {true, true, false, true, true}},  // the new leading digit rolls in
        {"10:00", "9:59", {true, false, true, true}},
        {"940 KB", "1.0 MB", {true, true, false, false, true, false}},
        {"", "1 KB", {true, true, true, true}},
        {"5 MB", "5 MB", {false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        EXPECT_EQ(NumericRoll::changed(QString::fromUtf8(c.from), QString::fromUtf8(c.to)), c.changed);
    }
}

TEST(CompactAccessoryViews, DownloadBytesKeepTheirWidthAndRollOnTheDownloadSpring)
{
    EnglishNumbers english;
    SettingsFixture f;
    f.settings.setAnimationSpeed(1.0);
    EXPECT_DOUBLE_EQ(Springs::download(1.0).response, 0.7);
    EXPECT_DOUBLE_EQ(Springs::download(1.0).dampingFraction, 0.8);
    EXPECT_DOUBLE_EQ(Springs::download(2.0).response, 1.4);

    KeptFlanks flanks;
    DownloadsMonitor monitor(f.scheduler);
    CompactDownloadIslandView downloads(monitor, f.settings, f.scheduler, flanks, 214);
    monitor.setActive(DownloadProgress{11'100'000, 1});
    IslandLabel* bytes = downloads.findChildren<IslandLabel*>().last();
    ASSERT_EQ(bytes->text(), "11.1 MB");
    EXPECT_FALSE(bytes->isRolling());  // the first count appears, it does not roll
    const int width = bytes->sizeHint().width();

    monitor.setActive(DownloadProgress{18'800'000, 1});
    EXPECT_EQ(bytes->text(), "18.8 MB");
    EXPECT_EQ(bytes->sizeHint().width(), width);  // digits in cells of one width
    EXPECT_TRUE(bytes->isRolling());
    // Still moving well into its response, settled a few responses later, and idle after.
    f.scheduler.advance(0.3);
    EXPECT_TRUE(bytes->isRolling());
    f.scheduler.advance(3.0);
    EXPECT_FALSE(bytes->isRolling());
    EXPECT_FALSE(bytes->grab().isNull());

    // A slower animation setting stretches the roll.
    f.settings.setAnimationSpeed(3.0);
    monitor.setActive(DownloadProgress{19'900'000, 1});
    f.scheduler.advance(2.0);
    EXPECT_TRUE(bytes->isRolling());
    f.scheduler.advance(10.0);
    EXPECT_FALSE(bytes->isRolling());
}
