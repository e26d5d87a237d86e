#include "shell/media/HomeActivityView.h"

#include "calendar/CalendarService.h"
#include "foundation/AppSettings.h"
#include "foundation/Haptics.h"
#include "media/FocusTimerService.h"
#include "media/MediaRemoteService.h"
#include "media/WeatherService.h"
#include "notifications/NotificationInboxService.h"
#include "shell/kit/HomeIconButton.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/SymbolIcon.h"
#include "sensing/KeyNames.h"
#include "tray/TrayStore.h"
#include "shell/kit/IslandText.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

using island::IslandActivity;

namespace {

// The board's measures.
constexpr double kBottomPadding = 7;
constexpr double kColumnGap = 12 + 8 + 12;  // the row's spacing either side of the least spacer between columns
constexpr double kLeftSpacing = 3;
constexpr double kCaptionSize = 10;
constexpr double kClockSize = 42;
constexpr double kMeridiemSize = 14;
constexpr double kMeridiemSpacing = 4;
constexpr double kDateSize = 11;
constexpr double kDateSpacing = 5;
constexpr double kDateLeastScale = 0.85;
constexpr double kWeatherSymbolSize = 10;
constexpr int kGlanceHeight = 24;
constexpr double kGlanceSymbolSize = 10;
constexpr double kGlanceTitleSize = 11;
constexpr double kGlanceSpacing = 5;
constexpr double kLeading = 7;
constexpr double kUpNextTop = 4;
constexpr double kPlaceholderSize = 12;
constexpr double kPlaceholderTop = 8;
constexpr int kButtonSpacing = 5;
// The left column never takes more than this share of the board, so the next event has room.
constexpr double kLeftColumnMaxShare = 0.5;

QFont captionFont() { return IslandLabel::font(kCaptionSize, QFont::Normal); }
QFont clockFont() { return IslandLabel::font(kClockSize, QFont::DemiBold); }
QFont meridiemFont() { return IslandLabel::font(kMeridiemSize, QFont::Bold); }
QFont dateFont(double scale = 1) { return IslandLabel::font(kDateSize * scale, QFont::Medium); }

const QColor kIconTint = IslandTheme::white(0.85);
const QString kDot = QStringLiteral("·");

}  // namespace

// ---- The now-playing glance ------------------------------------------------------------------

// The title of what plays, as a button to the player's card.
class NowPlayingGlance final : public QWidget {
public:
    NowPlayingGlance(std::function<void()> action, QWidget* parent)
        : QWidget(parent)
        , action_(std::move(action))
    {
        setCursor(Qt::PointingHandCursor);
        setToolTip(islandText("Now Playing"));
    }

    void setTitle(const QString& title)
    {
        if (title == title_) return;
        title_ = title;
        setAccessibleName(islandText("Now playing: %1").arg(title_));
        update();
    }
    const QString& title() const { return title_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const QColor colour = IslandTheme::white(0.65);
        const double side = kGlanceSymbolSize * SymbolIcon::kEmPerFontSize;
        SymbolIcon::paint(painter, u"music.note", QRectF(0, 0, side, height()), kGlanceSymbolSize, colour,
                          QFont::DemiBold);
        const QFont font = IslandLabel::font(kGlanceTitleSize, QFont::Medium);
        const QRectF text(side + kGlanceSpacing, 0, width() - side - kGlanceSpacing, height());
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(font).elidedText(title_, Qt::ElideRight, text.width()));
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
        Haptics::tick();
        action_();
    }

private:
    std::function<void()> action_;
    QString title_;
};

// ---- The board -------------------------------------------------------------------------------

HomeActivityView::HomeActivityView(HomeSources sources, AppSettings& settings, Scheduler& scheduler,
                                   HomeActions actions, UpNextRowMaker makeUpNext, QWidget* parent)
    : QWidget(parent)
    , sources_(sources)
    , settings_(settings)
    , scheduler_(scheduler)
    , actions_(std::move(actions))
    , glance_(new NowPlayingGlance([this] { actions_.open(IslandActivity::media); }, this))
    , makeUpNext_(std::move(makeUpNext))
{
    const auto opener = [this](IslandActivity activity) { return [this, activity] { actions_.open(activity); }; };
    focus_ = new FocusQuickButton(sources.focusTimer, opener(IslandActivity::focus), scheduler, settings, this);
    dictation_ =
        new HomeIconButton(QStringLiteral("mic.fill"), islandText("Transcribe (%1)").arg(KeyNames::transcribe()),
                           kIconTint, opener(IslandActivity::transcribe), scheduler, settings, this);
    tray_ = new HomeIconButton(QStringLiteral("tray.full.fill"), islandText("Open Tray"), kIconTint,
                               opener(IslandActivity::shelf), scheduler, settings, this);
    messages_ = new HomeIconButton(QStringLiteral("bubble.left.fill"), islandText("Messages"), kIconTint,
                                   opener(IslandActivity::notification), scheduler, settings, this);

    const auto relayout = [this] { placeChildren(); };
    connect(&sources.calendar, &CalendarService::eventsChanged, this, &HomeActivityView::refreshUpNext);
    connect(&sources.calendar, &CalendarService::authorizationStatusChanged, this, &HomeActivityView::refreshUpNext);
    connect(&settings, &AppSettings::calendarEnabledChanged, this, &HomeActivityView::refreshUpNext);
    connect(&settings, &AppSettings::transcriptionEnabledChanged, this, &HomeActivityView::refreshButtons);
    connect(&sources.tray, &TrayStore::itemsChanged, this, &HomeActivityView::refreshButtons);
    connect(&sources.inbox, &NotificationInboxService::notificationsChanged, this, &HomeActivityView::refreshButtons);
    connect(&sources.focusTimer, &FocusTimerService::isRunningChanged, this, relayout);
    connect(&sources.focusTimer, &FocusTimerService::remainingChanged, this, relayout);
    // A temperature widens the date row, which may widen the left column.
    connect(&sources.weather, &WeatherService::temperatureCChanged, this, [this] {
        measureTexts();
        placeChildren();
        update();
    });
    connect(&sources.weather, &WeatherService::symbolChanged, this, qOverload<>(&QWidget::update));
    connect(&sources.media, &MediaRemoteService::stateChanged, this, &HomeActivityView::refreshGlance);

    readClock();
    refreshGlance();
    refreshButtons();
    refreshUpNext();
}

HomeActivityView::~HomeActivityView() = default;

std::optional<QString> HomeActivityView::temperatureText() const
{
    const std::optional<int> temperature = sources_.weather.temperatureC();
    if (!temperature) return std::nullopt;
    return QStringLiteral("%1°").arg(*temperature);
}

QWidget* HomeActivityView::glance() const { return glance_->isVisibleTo(this) ? glance_ : nullptr; }

QString HomeActivityView::placeholderText() const
{
    if (upNext_) return {};
    const bool fullAccess = sources_.calendar.hasFullAccess();
    return settings_.calendarEnabled() && fullAccess ? islandText("Nothing scheduled") : islandText("Calendar off");
}

void HomeActivityView::readClock()
{
    const QDateTime now = scheduler_.clock().wallNow();
    const QLocale locale;
    const QString greeting = homeGreeting(now);
    const QString clock = homeClockText(now, locale);
    const QString meridiem = homeMeridiem(now);
    const QString date = homeDateText(now, locale);
    if (greeting == greeting_ && clock == clock_ && meridiem == meridiem_ && date == date_) return;
    const bool widthMayChange = clock.size() != clock_.size() || date != date_;
    greeting_ = greeting;
    clock_ = clock;
    meridiem_ = meridiem;
    date_ = date;
    measureTexts();
    if (widthMayChange) placeChildren();
    update();
}

void HomeActivityView::refreshUpNext()
{
    const QDateTime now = scheduler_.clock().wallNow();
    const std::optional<CalendarEventItem> event =
        settings_.calendarEnabled() ? sources_.calendar.nextUpcoming(now) : std::nullopt;
    if (event == event_ && (upNext_ != nullptr) == event.has_value()) {
        update();
        return;
    }
    event_ = event;
    delete upNext_;
    upNext_ = nullptr;
    if (event_) {
        upNext_ = makeUpNext_(
            *event_, [this] { actions_.open(IslandActivity::calendar); }, this);
        upNext_->show();
    }
    placeChildren();
    update();
}

void HomeActivityView::refreshButtons()
{
    dictation_->setVisible(settings_.transcriptionEnabled());
    const qsizetype trayCount = sources_.tray.items().size();
    tray_->setLabel(trayCount > 0 ? QString::number(trayCount) : QString());
    const qsizetype messageCount = sources_.inbox.notifications().size();
    messages_->setLabel(QString::number(messageCount));
    messages_->setVisible(messageCount > 0);
    placeChildren();
}

void HomeActivityView::refreshGlance()
{
    const MediaState state = sources_.media.state();
    const bool shows = state.isPlaying() && !state.title.isEmpty();
    glance_->setTitle(shows ? state.title : QString());
    glance_->setVisible(shows);
}

double HomeActivityView::dateRowWidth(double scale) const
{
    const QFontMetricsF metrics(dateFont(scale));
    double width = metrics.horizontalAdvance(date_);
    if (const std::optional<QString> temperature = temperatureText()) {
        width += 3 * kDateSpacing + metrics.horizontalAdvance(kDot) +
                 kWeatherSymbolSize * scale * SymbolIcon::kEmPerFontSize + metrics.horizontalAdvance(*temperature);
    }
    return width;
}

void HomeActivityView::measureTexts()
{
    widths_.clock = IslandLabel::fixedDigitsWidth(clockFont(), clock_);
    widths_.meridiem = QFontMetricsF(meridiemFont()).horizontalAdvance(meridiem_);
    widths_.greeting = QFontMetricsF(captionFont()).horizontalAdvance(greeting_);
    widths_.date = QFontMetricsF(dateFont()).horizontalAdvance(date_);
    widths_.dateRow = dateRowWidth(1);
}

double HomeActivityView::leftColumnWidth() const
{
    // The clock and the greeting at their full size; the date row as far as the board's share
    // allows, shrinking and then eliding beyond it.
    const double clock = widths_.clock + kMeridiemSpacing + widths_.meridiem;
    const double date = std::min(widths_.dateRow, width() * kLeftColumnMaxShare);
    return std::ceil(std::max({clock, widths_.greeting, date}));
}

double HomeActivityView::rightColumnLeft() const { return leftColumnWidth() + kColumnGap; }

void HomeActivityView::placeChildren()
{
    const double bottom = height() - kBottomPadding;
    const double left = rightColumnLeft();
    const double right = width();

    glance_->setGeometry(0, int(bottom - kGlanceHeight), int(left - kColumnGap), kGlanceHeight);

    const double header = QFontMetricsF(captionFont()).height();
    if (upNext_) {
        const QSize hint = upNext_->sizeHint();
        upNext_->setGeometry(int(left), int(header + kUpNextTop), int(right - left), hint.height());
    }

    int x = int(right);
    for (HomeIconButton* button :
         {static_cast<HomeIconButton*>(messages_), tray_, dictation_, static_cast<HomeIconButton*>(focus_)}) {
        if (!button->isVisibleTo(this)) continue;
        const QSize hint = button->sizeHint();
        x -= hint.width();
        button->setGeometry(x, int(bottom - hint.height()), hint.width(), hint.height());
        x -= kButtonSpacing;
    }
}

void HomeActivityView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const double columnWidth = rightColumnLeft() - kColumnGap;

    // Greeting.
    const QFontMetricsF caption(captionFont());
    painter.setFont(captionFont());
    painter.setPen(IslandTheme::white(0.4));
    painter.drawText(QRectF(0, 0, columnWidth, caption.height()), Qt::AlignLeft | Qt::AlignVCenter, greeting_);

    // Clock, then the half of the day on the same baseline.
    const QFontMetricsF clockMetrics(clockFont());
    const double clockTop = caption.height() + kLeftSpacing;
    const QRectF clockBox(0, clockTop, widths_.clock, clockMetrics.height());
    painter.setFont(clockFont());
    painter.setPen(IslandTheme::primary());
    IslandLabel::drawFixedDigits(painter, clockBox, Qt::AlignLeft | Qt::AlignVCenter, clock_);
    const double baseline = clockBox.center().y() + (clockMetrics.ascent() - clockMetrics.descent()) / 2;
    painter.setFont(meridiemFont());
    painter.setPen(IslandTheme::white(0.5));
    painter.drawText(QPointF(clockBox.right() + kMeridiemSpacing, baseline), meridiem_);

    // Date, and the weather after it when there is a reading; it shrinks a little before it elides.
    const std::optional<QString> temperature = temperatureText();
    // At full size, as most often, the row is measured already.
    const auto rowWidth = [this](double scale) { return scale == 1 ? widths_.dateRow : dateRowWidth(scale); };
    double scale = 1;
    while (scale > kDateLeastScale && rowWidth(scale) > columnWidth) scale = std::max(kDateLeastScale, scale - 0.05);
    const QFont font = dateFont(scale);
    const QFontMetricsF metrics(font);
    const QRectF dateLine(0, clockBox.bottom() + kLeftSpacing, columnWidth, metrics.height());
    double weatherWidth = 0;
    if (temperature) weatherWidth = rowWidth(scale) - (scale == 1 ? widths_.date : metrics.horizontalAdvance(date_));
    painter.setFont(font);
    painter.setPen(IslandTheme::white(0.5));
    const QString date = metrics.elidedText(date_, Qt::ElideRight, std::max(0.0, dateLine.width() - weatherWidth));
    painter.drawText(dateLine, Qt::AlignLeft | Qt::AlignVCenter, date);
    if (temperature) {
        double x = dateLine.left() + metrics.horizontalAdvance(date) + kDateSpacing;
        const QString dot = kDot;
        painter.setPen(IslandTheme::white(0.3));
        painter.drawText(QRectF(x, dateLine.top(), metrics.horizontalAdvance(dot), dateLine.height()), Qt::AlignCenter,
                         dot);
        x += metrics.horizontalAdvance(dot) + kDateSpacing;
        const double side = kWeatherSymbolSize * scale * SymbolIcon::kEmPerFontSize;
        SymbolIcon::paint(painter, sources_.weather.symbol(), QRectF(x, dateLine.top(), side, dateLine.height()),
                          kWeatherSymbolSize * scale, IslandTheme::white(0.5), QFont::Medium);
        x += side + kDateSpacing;
        painter.setPen(IslandTheme::white(0.5));
        painter.drawText(QRectF(x, dateLine.top(), dateLine.right() - x, dateLine.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, *temperature);
    }

    // The right column's header, and the placeholder when there is no event.
    const double left = rightColumnLeft();
    painter.setFont(captionFont());
    painter.setPen(IslandTheme::white(0.4));
    painter.drawText(QRectF(left + kLeading, 0, width() - left - kLeading, caption.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, islandText("up next"));
    if (!upNext_) {
        const QFont placeholder = IslandLabel::font(kPlaceholderSize, QFont::Medium);
        painter.setFont(placeholder);
        painter.setPen(IslandTheme::white(0.45));
        painter.drawText(QRectF(left + kLeading, caption.height() + kPlaceholderTop, width() - left - kLeading,
                                QFontMetricsF(placeholder).height()),
                         Qt::AlignLeft | Qt::AlignVCenter, placeholderText());
    }
}

void HomeActivityView::showEvent(QShowEvent*)
{
    readClock();
    tick_ = scheduler_.every(1.0, [this] { readClock(); });
    sources_.weather.homeBoardOpened();
}

void HomeActivityView::hideEvent(QHideEvent*) { tick_.cancel(); }

void HomeActivityView::resizeEvent(QResizeEvent*) { placeChildren(); }
