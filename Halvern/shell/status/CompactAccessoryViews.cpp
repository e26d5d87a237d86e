#include "shell/status/CompactAccessoryViews.h"

#include "shell/status/StatusRules.h"

#include "calendar/CalendarService.h"
#include "core/FlashBoard.h"
#include "foundation/AppSettings.h"
#include "media/FocusTimerService.h"
#include "media/WeatherService.h"
#include "notifications/NotificationInboxService.h"
#include "sensing/DownloadsMonitor.h"
#include "sensing/PrivacyUseMonitor.h"
#include "shell/island/CompactFlanks.h"
#include "shell/island/FlankWidgets.h"
#include "foundation/Haptics.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "tray/TrayItemLook.h"
#include "tray/TrayStore.h"
#include "shell/kit/MorphIn.h"
#include "shell/kit/NotificationFaces.h"
#include "shell/kit/ProgressRing.h"
#include "tray/CloudShareService.h"
#include "shell/kit/IslandText.h"
#include "foundation/ByteCountText.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

CompactTimerIslandView::CompactTimerIslandView(FocusTimerService& service, const AppSettings& settings,
                                               Scheduler& scheduler, FlankLedger& flanks, double notchGapWidth,
                                               QWidget* parent)
    : CompactAccessoryView(flanks, CompactAccessory::timer, notchGapWidth, parent)
{
    const QColor orange = IslandTheme::focusTimer();
    auto* remaining = digitsLabel(service.formattedRemaining(), 13, orange, {widestMinutes()});
    showFlanks(symbolLabel(QStringLiteral("timer"), 13, orange), remaining);
    connect(&service, &FocusTimerService::remainingChanged, remaining, [remaining, &service, &settings, &scheduler] {
        remaining->rollText(service.formattedRemaining(), scheduler, Springs::settle(settings.animationSpeed()));
    });
}

CompactPrivacyIslandView::CompactPrivacyIslandView(const PrivacyUseMonitor& privacy, FlankLedger& flanks,
                                                   double notchGapWidth, QWidget* parent)
    : CompactAccessoryView(flanks, CompactAccessory::privacy, notchGapWidth, parent)
    , privacy_(privacy)
    , camera_(symbolLabel(QStringLiteral("video.fill"), 10, IslandTheme::systemGreen()))
    , microphone_(symbolLabel(QStringLiteral("mic.fill"), 10, IslandTheme::systemOrange()))
    , label_(textLabel(islandText("On"), 11, {}))
{
    showFlanks(new FlankRow(7, {camera_, microphone_}), label_);
    connect(&privacy_, &PrivacyUseMonitor::cameraOnChanged, this, &CompactPrivacyIslandView::refresh);
    connect(&privacy_, &PrivacyUseMonitor::microphoneOnChanged, this, &CompactPrivacyIslandView::refresh);
    refresh();
}

void CompactPrivacyIslandView::refresh()
{
    const bool cameraOn = privacy_.cameraOn();
    const QList<PrivacySymbol> shown = privacySymbols(cameraOn, privacy_.microphoneOn());
    for (IslandLabel* symbol : {camera_, microphone_}) {
        symbol->setVisible(std::any_of(shown.begin(), shown.end(),
                                       [symbol](const PrivacySymbol& s) { return s.symbol == symbol->symbol(); }));
    }
    label_->setColor(privacyLabelColor(cameraOn));
}

CompactToggleFlashView::CompactToggleFlashView(const FlashBoard& flashes, ToggleFlash flash, FlankLedger& flanks,
                                               double notchGapWidth, QWidget* parent)
    : CompactAccessoryView(flanks, flash == ToggleFlash::capsLock ? CompactAccessory::capsLock : CompactAccessory::dnd,
                           notchGapWidth, parent)
    , flashes_(flashes)
    , flash_(flash)
    , symbol_(symbolLabel({}, flashLook(flash, false).symbolSize, {}))
    , label_(textLabel({}, FlashLook::kFlashTextSize, {}))
{
    showFlanks(symbol_, label_);
    connect(&flashes_, &FlashBoard::changed, this, &CompactToggleFlashView::refresh);
    refresh();
}

void CompactToggleFlashView::refresh()
{
    const std::optional<bool> state = flash_ == ToggleFlash::capsLock ? flashes_.capsLock() : flashes_.dnd();
    const FlashLook look = flashLook(flash_, state.value_or(false));
    symbol_->setSymbol(look.symbol);
    symbol_->setColor(look.color);
    label_->setText(look.label);
    label_->setColor(look.color);
}

CompactDownloadIslandView::CompactDownloadIslandView(const DownloadsMonitor& downloads, const AppSettings& settings,
                                                     Scheduler& scheduler, FlankLedger& flanks, double notchGapWidth,
                                                     QWidget* parent)
    : CompactAccessoryView(flanks, CompactAccessory::download, notchGapWidth, parent)
    , downloads_(downloads)
    , settings_(settings)
    , scheduler_(scheduler)
{
    connect(&downloads_, &DownloadsMonitor::activeChanged, this, &CompactDownloadIslandView::refresh);
    refresh();
}

void CompactDownloadIslandView::refresh()
{
    const std::optional<DownloadProgress> progress = downloads_.active();
    if (!progress) {
        hideFlanks();
        count_ = bytes_ = nullptr;
        return;
    }
    if (!count_) {
        const QColor blue = IslandTheme::accentBlue();
        count_ = textLabel({}, 11, IslandTheme::white(0.9));
        bytes_ = digitsLabel(byteCountText(progress->receivedBytes), 11, blue, {byteCountText(888'800'000)});
        showFlanks(new FlankRow(6, {symbolLabel(QStringLiteral("arrow.down.circle"), 11, blue), count_}), bytes_);
    }
    count_->setText(downloadLabel(progress->count));
    bytes_->rollText(byteCountText(progress->receivedBytes), scheduler_, Springs::download(settings_.animationSpeed()));
}

CompactLockedIslandView::CompactLockedIslandView(const WeatherService& weather, const AppSettings& settings,
                                                 FlankLedger& flanks, double notchGapWidth, QWidget* parent)
    : CompactAccessoryView(flanks, CompactAccessory::locked, notchGapWidth, parent)
    , weather_(weather)
    , settings_(settings)
    , weatherSymbol_(symbolLabel({}, 10, IslandTheme::white(0.85)))
    , temperature_(textLabel({}, 11, IslandTheme::white(0.85)))
{
    showFlanks(symbolLabel(QStringLiteral("lock.fill"), 11, IslandTheme::white(0.85)),
               new FlankRow(5, {weatherSymbol_, temperature_}));
    connect(&weather_, &WeatherService::temperatureCChanged, this, &CompactLockedIslandView::refresh);
    connect(&weather_, &WeatherService::symbolChanged, this, &CompactLockedIslandView::refresh);
    connect(&settings_, &AppSettings::lockScreenWeatherEnabledChanged, this, &CompactLockedIslandView::refresh);
    refresh();
}

void CompactLockedIslandView::refresh()
{
    const std::optional<QString> temperature =
        lockScreenTemperature(settings_.lockScreenWeatherEnabled(), weather_.temperatureC());
    weatherSymbol_->setSymbol(weather_.symbol());
    temperature_->setText(temperature.value_or(QString()));
    weatherSymbol_->setVisible(temperature.has_value());
    temperature_->setVisible(temperature.has_value());
}

// The update chip.

CompactUpdateIslandView::CompactUpdateIslandView(const FlashBoard& flashes, FlankLedger& flanks, double notchGapWidth,
                                                 QWidget* parent)
    : CompactAccessoryView(flanks, CompactAccessory::updateAvailable, notchGapWidth, parent)
    , flashes_(flashes)
{
    version_ = textLabel({}, 11, IslandTheme::secondaryText());
    showFlanks(textLabel(QStringLiteral("Update"), 11, IslandTheme::white(0.9)),
               new FlankRow(6, {version_, new ColorDot(IslandTheme::systemOrange(), 6)}));
    connect(&flashes_, &FlashBoard::changed, this, &CompactUpdateIslandView::refresh);
    refresh();
}

void CompactUpdateIslandView::refresh()
{
    // A retired flash keeps its version on the chip while the island moves on.
    if (const auto version = flashes_.update()) version_->setText(u'v' + *version);
}
