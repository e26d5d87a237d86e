#include "shell/CompactAccessoryViews.h"

#include "calendar/CalendarService.h"
#include "core/AppModel.h"
#include "foundation/AppSettings.h"
#include "media/FocusTimerService.h"
#include "media/WeatherService.h"
#include "notifications/NotificationInboxService.h"
#include "sensing/DownloadsMonitor.h"
#include "sensing/PrivacyUseMonitor.h"
#include "shell/CompactFlanks.h"
#include "shell/FlankWidgets.h"
#include "foundation/Haptics.h"
#include "shell/IslandLabel.h"
#include "shell/IslandTheme.h"
#include "tray/TrayItemLook.h"
#include "tray/TrayStore.h"
#include "shell/MorphIn.h"
#include "shell/NotificationFaces.h"
#include "shell/ProgressRing.h"
#include "tray/CloudShareService.h"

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

// ---- Rules ---------------------------------------------------------------------------------

namespace {

QString localised(const char* text) { return QCoreApplication::translate("CompactAccessoryViews", text); }

}  // namespace

FlashLook flashLook(ToggleFlash flash, bool isOn)
{
    const bool caps = flash == ToggleFlash::capsLock;
    const QColor onColor = caps ? IslandTheme::primary() : IslandTheme::systemIndigo();
    return {caps ? QStringLiteral("capslock.fill") : QStringLiteral("moon.fill"),
            isOn ? onColor : IslandTheme::white(0.45), isOn ? localised("On") : localised("Off"),
            caps ? 16.0 : FlashLook::kFlashTextSize};
}

QList<PrivacySymbol> privacySymbols(bool cameraOn, bool microphoneOn)
{
    QList<PrivacySymbol> symbols;
    if (cameraOn) symbols.append({QStringLiteral("video.fill"), IslandTheme::systemGreen()});
    if (microphoneOn) symbols.append({QStringLiteral("mic.fill"), IslandTheme::systemOrange()});
    return symbols;
}

QColor privacyLabelColor(bool cameraOn) { return cameraOn ? IslandTheme::systemGreen() : IslandTheme::systemOrange(); }

QString downloadLabel(int count)
{
    return count < 2 ? localised("Download") : localised("%1 downloads").arg(QLocale().toString(count));
}

QString uploadPercentText(double fraction)
{
    const double percent = fraction * 100;
    const qint64 whole = std::isfinite(percent) ? std::llround(std::clamp(percent, 0.0, 100.0)) : 0;
    const QLocale locale;
    return locale.toString(whole) + locale.percent();
}

std::optional<QString> lockScreenTemperature(bool showWeather, std::optional<int> temperatureC)
{
    if (!showWeather || !temperatureC) return std::nullopt;
    return localised("%1°").arg(QLocale().toString(*temperatureC));
}

int minutesUntilStart(const CalendarEventItem& event, const QDateTime& now)
{
    const qint64 ms = now.msecsTo(event.startDate);
    return ms <= 0 ? 0 : int((ms + 59'999) / 60'000);
}

QString meetingLeadText(const CalendarEventItem& event, const QDateTime& now)
{
    if (event.startDate <= now && event.endDate > now) return localised("Now");
    return localised("in %1m").arg(QLocale().toString(minutesUntilStart(event, now)));
}

void joinMeeting(const CalendarEventItem& event)
{
    if (!event.meetingURL || !isOpenableMeetingLink(*event.meetingURL)) return;
    Haptics::tick();
    QDesktopServices::openUrl(*event.meetingURL);
}

// ---- Views ---------------------------------------------------------------------------------

namespace {

IslandLabel* symbolLabel(const QString& symbol, double size, const QColor& color)
{
    return new IslandLabel(symbol, {}, {size, QFont::DemiBold, color});
}

IslandLabel* textLabel(const QString& text, double size, const QColor& color, QFont::Weight weight = QFont::DemiBold)
{
    return new IslandLabel({}, text, {size, weight, color});
}

// A number that changes in place: digits in cells of one width, so it keeps its place.
IslandLabel* digitsLabel(const QString& text, double size, const QColor& color)
{
    return new IslandLabel({}, text, {size, QFont::DemiBold, color, true});
}

// A colour chip: a rounded square filled with the colour.
class SwatchSquare final : public QWidget {
public:
    explicit SwatchSquare(QColor color)
        : color_(std::move(color))
    {
        setFixedSize(14, 14);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        painter.drawRoundedRect(rect(), 4, 4);
    }

private:
    QColor color_;
};

}  // namespace

CompactAccessoryView::CompactAccessoryView(AppModel& model, CompactAccessory accessory, double notchGapWidth,
                                           QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , accessory_(accessory)
    , notchGapWidth_(notchGapWidth)
{
}

void CompactAccessoryView::showFlanks(QWidget* left, QWidget* right)
{
    delete flanks_;
    flanks_ = new CompactFlanks(model_, FlankKey::accessory(accessory_), notchGapWidth_, left, right, this);
    flanks_->setGeometry(rect());
    flanks_->show();
}

void CompactAccessoryView::hideFlanks()
{
    delete flanks_;
    flanks_ = nullptr;
}

void CompactAccessoryView::resizeEvent(QResizeEvent*)
{
    if (flanks_) flanks_->setGeometry(rect());
}

CompactTimerIslandView::CompactTimerIslandView(AppModel& model, FocusTimerService& service, double notchGapWidth,
                                               QWidget* parent)
    : CompactAccessoryView(model, CompactAccessory::timer, notchGapWidth, parent)
{
    const QColor orange = IslandTheme::focusTimer();
    auto* remaining = digitsLabel(service.formattedRemaining(), 13, orange);
    showFlanks(symbolLabel(QStringLiteral("timer"), 13, orange), remaining);
    connect(&service, &FocusTimerService::remainingChanged, remaining, [this, remaining, &service] {
        remaining->rollText(service.formattedRemaining(), this->model().scheduler(),
                            Springs::settle(this->model().settings().animationSpeed()));
    });
}

CompactPrivacyIslandView::CompactPrivacyIslandView(AppModel& model, double notchGapWidth, QWidget* parent)
    : CompactAccessoryView(model, CompactAccessory::privacy, notchGapWidth, parent)
    , camera_(symbolLabel(QStringLiteral("video.fill"), 10, IslandTheme::systemGreen()))
    , microphone_(symbolLabel(QStringLiteral("mic.fill"), 10, IslandTheme::systemOrange()))
    , label_(textLabel(localised("On"), 11, {}))
{
    showFlanks(new FlankRow(7, {camera_, microphone_}), label_);
    connect(&model.services().privacy(), &PrivacyUseMonitor::cameraOnChanged, this, &CompactPrivacyIslandView::refresh);
    connect(&model.services().privacy(), &PrivacyUseMonitor::microphoneOnChanged, this,
            &CompactPrivacyIslandView::refresh);
    refresh();
}

void CompactPrivacyIslandView::refresh()
{
    const bool cameraOn = model().services().privacy().cameraOn();
    const QList<PrivacySymbol> shown = privacySymbols(cameraOn, model().services().privacy().microphoneOn());
    for (IslandLabel* symbol : {camera_, microphone_}) {
        symbol->setVisible(std::any_of(shown.begin(), shown.end(),
                                       [symbol](const PrivacySymbol& s) { return s.symbol == symbol->symbol(); }));
    }
    label_->setColor(privacyLabelColor(cameraOn));
}

CompactToggleFlashView::CompactToggleFlashView(AppModel& model, ToggleFlash flash, double notchGapWidth,
                                               QWidget* parent)
    : CompactAccessoryView(model, flash == ToggleFlash::capsLock ? CompactAccessory::capsLock : CompactAccessory::dnd,
                           notchGapWidth, parent)
    , flash_(flash)
    , symbol_(symbolLabel({}, flashLook(flash, false).symbolSize, {}))
    , label_(textLabel({}, FlashLook::kFlashTextSize, {}))
{
    showFlanks(symbol_, label_);
    connect(&model, &AppModel::flashesChanged, this, &CompactToggleFlashView::refresh);
    refresh();
}

void CompactToggleFlashView::refresh()
{
    const std::optional<bool> state = flash_ == ToggleFlash::capsLock ? model().capsFlash() : model().dndFlash();
    const FlashLook look = flashLook(flash_, state.value_or(false));
    symbol_->setSymbol(look.symbol);
    symbol_->setColor(look.color);
    label_->setText(look.label);
    label_->setColor(look.color);
}

CompactDownloadIslandView::CompactDownloadIslandView(AppModel& model, double notchGapWidth, QWidget* parent)
    : CompactAccessoryView(model, CompactAccessory::download, notchGapWidth, parent)
{
    connect(&model.services().downloads(), &DownloadsMonitor::activeChanged, this, &CompactDownloadIslandView::refresh);
    refresh();
}

void CompactDownloadIslandView::refresh()
{
    const std::optional<DownloadProgress> progress = model().services().downloads().active();
    if (!progress) {
        hideFlanks();
        count_ = bytes_ = nullptr;
        return;
    }
    if (!count_) {
        const QColor blue = IslandTheme::accentBlue();
        count_ = textLabel({}, 11, IslandTheme::white(0.9));
        bytes_ = digitsLabel(byteCountText(progress->receivedBytes), 11, blue);
        showFlanks(new FlankRow(6, {symbolLabel(QStringLiteral("arrow.down.circle"), 11, blue), count_}), bytes_);
    }
    count_->setText(downloadLabel(progress->count));
    bytes_->rollText(byteCountText(progress->receivedBytes), model().scheduler(),
                     Springs::download(model().settings().animationSpeed()));
}

CompactLockedIslandView::CompactLockedIslandView(AppModel& model, double notchGapWidth, QWidget* parent)
    : CompactAccessoryView(model, CompactAccessory::locked, notchGapWidth, parent)
    , weatherSymbol_(symbolLabel({}, 10, IslandTheme::white(0.85)))
    , temperature_(textLabel({}, 11, IslandTheme::white(0.85)))
{
    showFlanks(symbolLabel(QStringLiteral("lock.fill"), 11, IslandTheme::white(0.85)),
               new FlankRow(5, {weatherSymbol_, temperature_}));
    connect(&model.services().weather(), &WeatherService::temperatureCChanged, this, &CompactLockedIslandView::refresh);
    connect(&model.services().weather(), &WeatherService::symbolChanged, this, &CompactLockedIslandView::refresh);
    connect(&model.settings(), &AppSettings::lockScreenWeatherEnabledChanged, this, &CompactLockedIslandView::refresh);
    refresh();
}

void CompactLockedIslandView::refresh()
{
    const std::optional<QString> temperature = lockScreenTemperature(model().settings().lockScreenWeatherEnabled(),
                                                                     model().services().weather().temperatureC());
    weatherSymbol_->setSymbol(model().services().weather().symbol());
    temperature_->setText(temperature.value_or(QString()));
    weatherSymbol_->setVisible(temperature.has_value());
    temperature_->setVisible(temperature.has_value());
}

CompactMeetingIslandView::CompactMeetingIslandView(AppModel& model, double notchGapWidth, JoinAction onJoin,
                                                   QWidget* parent)
    : CompactAccessoryView(model, CompactAccessory::calendarEvent, notchGapWidth, parent)
    , onJoin_(std::move(onJoin))
{
    connect(&model.services().calendar(), &CalendarService::eventsChanged, this, &CompactMeetingIslandView::refresh);
    connect(&model.settings(), &AppSettings::calendarEnabledChanged, this, &CompactMeetingIslandView::refresh);
    tick_ = model.scheduler().every(1.0, [this] { refresh(); });
    refresh();
}

void CompactMeetingIslandView::refresh()
{
    const QDateTime now = model().scheduler().clock().wallNow();
    event_ = model().settings().calendarEnabled() ? model().services().calendar().imminentMeeting(now) : std::nullopt;
    if (!event_) {
        hideFlanks();
        lead_ = countdown_ = nullptr;
        join_ = nullptr;
        return;
    }
    if (!lead_) {
        lead_ = textLabel({}, 12, IslandTheme::primary());
        countdown_ = textLabel({}, 12, IslandTheme::white(0.8));
        join_ = new JoinButton;
        connect(join_, &JoinButton::clicked, this, [this] {
            if (event_ && onJoin_) onJoin_(*event_);
        });
        showFlanks(new FlankRow(6, {symbolLabel(QStringLiteral("video.fill"), 12, IslandTheme::accent()), lead_}),
                   new FlankRow(0, {countdown_, join_}));
    }
    lead_->setText(meetingLeadText(*event_, now));
    const bool joinable = event_->isJoinable(now);
    join_->setVisible(joinable);
    countdown_->setVisible(!joinable);
    countdown_->setText(event_->countdownToStart(now));
}

CompactNotificationIslandView::CompactNotificationIslandView(AppModel& model, double notchGapWidth, QWidget* parent)
    : CompactAccessoryView(model, CompactAccessory::notifications, notchGapWidth, parent)
{
    connect(&model.services().inbox(), &NotificationInboxService::notificationsChanged, this,
            &CompactNotificationIslandView::refresh);
    refresh();
}

void CompactNotificationIslandView::refresh()
{
    const NotificationInboxService& inbox = model().services().inbox();
    const std::optional<IslandNotification> latest = inbox.latest();
    if (!latest) {
        hideFlanks();
        avatar_ = nullptr;
        badge_ = nullptr;
        count_ = nullptr;
        return;
    }
    const QString count = QString::number(inbox.notifications().size());
    const bool several = inbox.notifications().size() >= 2;
    if (!avatar_) {
        avatar_ = new NotificationAvatarView(*latest, avatarSize, false);
        badge_ = new AppBadgeIcon(*latest, badgeSize);
        count_ = new IslandLabel({}, count, {11, QFont::Bold, IslandTheme::white(0.85), true});
        count_->setVisible(several);
        showFlanks(avatar_, new FlankRow(5, {badge_, count_}));
        // A face arriving in a view already on screen grows in from 0.6 of its size.
        if (isVisible()) {
            new FadeTransition(*avatar_, FadeTransition::Direction::in, 0.6,
                               Springs::settle(model().settings().animationSpeed()), model().scheduler());
        }
        return;
    }
    avatar_->setNotification(*latest);
    badge_->setNotification(*latest);
    count_->setVisible(several);
    if (several) {
        count_->rollText(count, model().scheduler(), Springs::settle(model().settings().animationSpeed()));
    } else {
        count_->setText(count);
    }
}

namespace {
constexpr double kJoinFontSize = 11;
constexpr double kJoinPadding = 11;
constexpr int kJoinHeight = 21;
}  // namespace

JoinButton::JoinButton(QWidget* parent)
    : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

QSize JoinButton::sizeHint() const
{
    const QFontMetricsF metrics(IslandLabel::font(kJoinFontSize, QFont::Bold));
    return {int(std::ceil(metrics.horizontalAdvance(localised("Join")) + 2 * kJoinPadding)), kJoinHeight};
}

void JoinButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(IslandTheme::joinButton());
    painter.drawRoundedRect(area, area.height() / 2, area.height() / 2);
    painter.setFont(IslandLabel::font(kJoinFontSize, QFont::Bold));
    painter.setPen(IslandTheme::joinButtonLabel());
    painter.drawText(area, Qt::AlignCenter, localised("Join"));
}

void JoinButton::mousePressEvent(QMouseEvent* event)
{
    // The press is the button's: the island under it does not take it as a tap.
    event->accept();
}

void JoinButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

namespace {
// The widest a flash's words get before they are shortened.
constexpr double kFlashTextWidth = 140;
}  // namespace

CompactTrayIslandView::CompactTrayIslandView(AppModel& model, double notchGapWidth, QWidget* parent)
    : CompactAccessoryView(model, CompactAccessory::tray, notchGapWidth, parent)
{
    connect(&model, &AppModel::flashesChanged, this, &CompactTrayIslandView::refresh);
    refresh();
}

void CompactTrayIslandView::refresh()
{
    const std::optional<TrayItem>& next = model().trayFlashItem();
    if (next.has_value() == item_.has_value() && (!next || next->id == item_->id)) return;
    item_ = next;
    if (!item_) {
        hideFlanks();
        return;
    }
    const TrayItemKind kind = item_->kind;
    // A long file name keeps its start and its extension.
    const QString words = QFontMetricsF(IslandLabel::font(11, QFont::DemiBold))
                              .elidedText(TrayItemLook::flashText(*item_), Qt::ElideMiddle, kFlashTextWidth);
    QWidget* left = new FlankRow(6, {symbolLabel(TrayItemLook::flashSymbol(kind), 11, IslandTheme::primary()),
                                     textLabel(words, 11, IslandTheme::white(0.85))});
    QWidget* mark = nullptr;
    if (kind == TrayItemKind::color) {
        mark = new SwatchSquare(TrayItemLook::swatchColor(item_->text));
    } else if (const std::optional<QImage> icon = TrayStore::sourceIconStatic(item_->sourceBundleID)) {
        mark = new IconImage(*icon, 16);
    } else {
        mark = symbolLabel(TrayItemLook::kindSymbol(kind), 11, tint(kind));
    }
    mark->setAccessibleName(label(kind));
    showFlanks(left, new FlankRow(6, {mark}));
    left->setAccessibleName(TrayItemLook::flashText(*item_));
}

// ---- Update chip ---------------------------------------------------------------------------

CompactUpdateIslandView::CompactUpdateIslandView(AppModel& model, double notchGapWidth, QWidget* parent)
    : CompactAccessoryView(model, CompactAccessory::updateAvailable, notchGapWidth, parent)
{
    version_ = textLabel({}, 11, IslandTheme::secondaryText());
    showFlanks(textLabel(QStringLiteral("Update"), 11, IslandTheme::white(0.9)),
               new FlankRow(6, {version_, new ColorDot(IslandTheme::systemOrange(), 6)}));
    connect(&model, &AppModel::flashesChanged, this, &CompactUpdateIslandView::refresh);
    refresh();
}

void CompactUpdateIslandView::refresh()
{
    // A retired flash keeps its version on the chip while the island moves on.
    if (const auto version = model().updateFlash()) version_->setText(u'v' + *version);
}

// ---- Upload chip ---------------------------------------------------------------------------

CompactUploadIslandView::CompactUploadIslandView(AppModel& model, double notchGapWidth, QWidget* parent)
    : CompactAccessoryView(model, CompactAccessory::upload, notchGapWidth, parent)
{
    connect(&model.services().cloudShare(), &CloudShareService::phaseChanged, this, &CompactUploadIslandView::refresh);
    refresh();
}

void CompactUploadIslandView::refresh()
{
    const CloudShareService::Phase& phase = model().services().cloudShare().phase();
    if (!phase.isUploading()) {
        if (name_) hideFlanks();
        name_ = percent_ = nullptr;
        ring_ = nullptr;
        return;
    }
    const QColor blue = IslandTheme::accentBlue();
    const Spring spring = Spring{0.7, 0.8}.scaled(model().settings().animationSpeed());
    if (!name_) {
        name_ = textLabel(phase.text, 11, IslandTheme::white(0.9));
        percent_ = digitsLabel(uploadPercentText(phase.fraction), 11, blue);
        ring_ = new ProgressRing(model().scheduler(), phase.fraction, blue, 15, 2);
        showFlanks(new FlankRow(6, {symbolLabel(QStringLiteral("arrow.up.circle"), 11, blue), name_}),
                   new FlankRow(6, {percent_, ring_}));
        return;
    }
    name_->setText(phase.text);
    percent_->rollText(uploadPercentText(phase.fraction), model().scheduler(), spring);
    ring_->setProgress(phase.fraction);
}
