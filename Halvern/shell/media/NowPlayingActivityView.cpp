#include "shell/media/NowPlayingActivityView.h"

#include "media/MediaRemoteService.h"
#include "shell/kit/ArtworkView.h"
#include "shell/kit/ClockFilm.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/OwnGround.h"
#include "shell/kit/ProgressCapsule.h"
#include "shell/kit/SoftBlur.h"
#include "shell/kit/SymbolIcon.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

constexpr double kTopPadding = 2;
constexpr double kBottomPadding = 12;
constexpr double kMinimumGap = 8;  // between the rows, at least

constexpr double kCoverSize = 48;
constexpr double kCoverSpacing = 10;
constexpr double kCoverShadowRadius = 8;
constexpr double kCoverShadowOffsetY = 4;
constexpr double kCoverShadowOpacity = 0.5;
constexpr double kTitleSize = 14;
constexpr double kArtistSize = 11;
constexpr double kTitleSpacing = 2;

constexpr double kProgressHeight = 12;
constexpr double kProgressSpacing = 7;
constexpr double kProgressFontSize = 10;
constexpr double kProgressTextOpacity = 0.46;
const QColor kProgressColor = QColor::fromRgbF(0.48f, 0.67f, 0.78f);

constexpr double kControlSpacing = 8;
constexpr double kSideButtonSize = 32;
constexpr double kCentreButtonSize = 38;
constexpr double kDecorationWidth = 28;
constexpr double kDecorationFontSize = 13;
constexpr double kShuffleOpacity = 0.34;
constexpr double kAirPlayOpacity = 0.38;

QFont progressFont() { return IslandLabel::font(kProgressFontSize, QFont::Medium); }

QString playPauseSymbol(const MediaState& state)
{
    return state.isPlaying() ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
}

}  // namespace

// A transport button: its symbol alone, no bezel and no background, the whole square taking
// clicks. The emphasised one is larger and fully white.
class MediaControlButton final : public QAbstractButton {
public:
    MediaControlButton(QString symbol, double size, bool emphasized, std::function<void()> action, QWidget* parent)
        : QAbstractButton(parent)
        , size_(size)
        , emphasized_(emphasized)
    {
        setFixedSize(int(size), int(size));
        setFocusPolicy(Qt::NoFocus);
        setSymbol(std::move(symbol));
        connect(this, &QAbstractButton::clicked, this, std::move(action));
    }

    void setSymbol(QString symbol)
    {
        if (symbol == symbol_) return;
        symbol_ = std::move(symbol);
        const QString label = NowPlayingActivityView::controlLabel(symbol_);
        setToolTip(label);
        setAccessibleName(label);
        update();
    }
    const QString& symbol() const { return symbol_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        SymbolIcon::paint(painter, symbol_, rect(), size_ * (emphasized_ ? 0.56 : 0.42),
                          IslandTheme::white(emphasized_ ? 1 : 0.92), QFont::Bold);
    }
    // The whole square, not just the glyph, takes the click.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    QString symbol_;
    double size_;
    bool emphasized_;
};

// The progress line, over its row of the card and a pixel around it for the smoothing of its
// edges. It draws in the card's coordinates, what the card shows at the moment it paints.
class NowPlayingActivityView::ProgressLine final : public QWidget {
public:
    explicit ProgressLine(NowPlayingActivityView& card)
        : QWidget(&card)
        , card_(card)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // Repaints `area` of the card. On the island's body the line is opaque for that paint only
    // and paints the body under itself, so that nothing under it paints with it; once painted,
    // what lies under it may show again.
    void redraw(const QRectF& area)
    {
        if (OwnGround::follow(*this)) groundedOnce_ = true;
        update(area.toAlignedRect().adjusted(-1, -1, 1, 1).translated(-pos()) & rect());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        OwnGround::paint(*this, painter);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.translate(-pos());
        card_.paintProgress(painter, card_.shownProgress_);
        if (std::exchange(groundedOnce_, false)) setAttribute(Qt::WA_OpaquePaintEvent, false);
    }

private:
    NowPlayingActivityView& card_;
    bool groundedOnce_ = false;
};

// ---- Rules ---------------------------------------------------------------------------------

QString NowPlayingActivityView::formatTime(double seconds)
{
    if (!std::isfinite(seconds)) return QStringLiteral("0:00");
    // The largest whole number of seconds below 2^63, so the conversion below always holds it.
    constexpr double kLargest = 9223372036854774784.0;
    const double whole = std::clamp(std::round(seconds), 0.0, kLargest);
    const auto total = static_cast<std::int64_t>(whole);
    return QString::asprintf("%lld:%02lld", static_cast<long long>(total / 60), static_cast<long long>(total % 60));
}

double NowPlayingActivityView::progressFraction(double elapsed, double duration)
{
    if (!(duration > 0)) return 0;
    const double fraction = elapsed / duration;
    return std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0);
}

NowPlayingActivityView::Progress NowPlayingActivityView::progress(const MediaState& state, const QDateTime& now)
{
    const double elapsed = state.currentElapsed(now);
    return {formatTime(elapsed), QStringLiteral("-") + formatTime(state.remaining(now)),
            progressFraction(elapsed, state.duration)};
}

int NowPlayingActivityView::filledPixels(double fraction, double pixels)
{
    return int(std::lround(ProgressCapsule::fillWidth(fraction, std::max(0.0, pixels))));
}

std::optional<double> NowPlayingActivityView::untilNextChange(const MediaState& state, const QDateTime& now,
                                                              double pixels)
{
    if (!state.isPlaying()) return std::nullopt;
    const double elapsed = state.currentElapsed(now);
    if (!std::isfinite(elapsed) || !std::isfinite(state.duration)) return std::nullopt;
    // In the track's seconds: the elapsed time is rounded to the nearest second, so it reads the
    // next at a half second.
    double ahead = std::round(elapsed) + 0.5 - elapsed;
    constexpr double kMostPixelsASecond = 2;
    if (state.duration > 0 && pixels / state.duration > kMostPixelsASecond && ahead > 0.5) ahead -= 0.5;
    // A moment past the change (the state's times are whole milliseconds), so that the rules
    // read its far side.
    return std::max(0.0, ahead) / state.playbackRate + 0.005;
}

QString NowPlayingActivityView::controlLabel(const QString& symbol)
{
    if (symbol == QLatin1String("backward.fill")) return tr("Previous");
    if (symbol == QLatin1String("forward.fill")) return tr("Next");
    if (symbol == QLatin1String("pause.fill")) return tr("Pause");
    if (symbol == QLatin1String("play.fill")) return tr("Play");
    return symbol;
}

// ---- View ----------------------------------------------------------------------------------

struct NowPlayingActivityView::Layout {
    QRectF cover;
    QRectF title;
    QRectF artist;
    QRectF progress;
    QRectF controls;
};

NowPlayingActivityView::NowPlayingActivityView(MediaRemoteService& media, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent)
    , media_(media)
    , scheduler_(scheduler)
    , shown_(media.state())
    , artwork_(new ArtworkView(shown_.artwork, kCoverSize, this))
    , title_(new IslandLabel({}, shown_.title, {kTitleSize, QFont::Bold, IslandTheme::primary()}, this))
    , artist_(new IslandLabel({}, shown_.artist, {kArtistSize, QFont::Medium, IslandTheme::secondaryText()}, this))
    , previous_(new MediaControlButton(
          QStringLiteral("backward.fill"), kSideButtonSize, false, [this] { media_.previousTrack(); }, this))
    , playPause_(new MediaControlButton(
          playPauseSymbol(shown_), kCentreButtonSize, true, [this] { media_.togglePlayback(); }, this))
    , next_(new MediaControlButton(
          QStringLiteral("forward.fill"), kSideButtonSize, false, [this] { media_.nextTrack(); }, this))
    , line_(new ProgressLine(*this))
    // A film that can no longer stand for the line leaves it to be painted again, from the next
    // turn of the event loop (it may be lost in the middle of a paint).
    , film_(std::make_unique<ClockFilm>(*line_, scheduler_, [this] {
        filmLost_ = scheduler_.after(0, [this] {
            catchUpProgress();
            updateTicking();
        });
    }))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Nothing lies under the card but the island's body (the cover's shadow is black on black).
    OwnGround::markSolidBody(*this);
    artwork_->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&media_, &MediaRemoteService::stateChanged, this, &NowPlayingActivityView::follow);
    media_.showCovers();
}

NowPlayingActivityView::~NowPlayingActivityView() = default;

void NowPlayingActivityView::follow(const MediaState& state)
{
    // The service publishes every assignment; an equal state changes nothing on screen.
    if (state == shown_) return;
    artwork_->setImage(state.artwork);
    shown_ = state;
    title_->setText(state.title);
    artist_->setText(state.artist);
    playPause_->setSymbol(playPauseSymbol(state));
    line_->redraw(progressRect());
    restartProgress();
}

NowPlayingActivityView::Layout NowPlayingActivityView::layout() const
{
    const QFontMetricsF titleMetrics(IslandLabel::font(kTitleSize, QFont::Bold));
    const QFontMetricsF artistMetrics(IslandLabel::font(kArtistSize, QFont::Medium));
    const double textHeight = titleMetrics.height() + kTitleSpacing + artistMetrics.height();
    const double coverRowHeight = std::max(kCoverSize, textHeight);

    // The two gaps share what the rows leave of the height; the whole is centred when even the
    // smallest gaps do not fit.
    const double rows = coverRowHeight + kProgressHeight + kCentreButtonSize;
    const double room = height() - kTopPadding - kBottomPadding - rows;
    const double gap = std::max(kMinimumGap, room / 2);
    double top = kTopPadding + std::min(0.0, (room - 2 * gap) / 2);
    const double width = this->width();

    Layout l;
    const double rowTop = top;
    l.cover = QRectF(0, rowTop + (coverRowHeight - kCoverSize) / 2, kCoverSize, kCoverSize);
    const double textLeft = kCoverSize + kCoverSpacing;
    const double textTop = rowTop + (coverRowHeight - textHeight) / 2;
    const double textWidth = std::max(0.0, width - textLeft);
    l.title = QRectF(textLeft, textTop, textWidth, titleMetrics.height());
    l.artist = QRectF(textLeft, l.title.bottom() + kTitleSpacing, textWidth, artistMetrics.height());
    top += coverRowHeight + gap;
    l.progress = QRectF(0, top, width, kProgressHeight);
    top += kProgressHeight + gap;
    l.controls = QRectF(0, top, width, kCentreButtonSize);
    return l;
}

QRectF NowPlayingActivityView::progressRect() const { return layout().progress; }

void NowPlayingActivityView::place()
{
    const Layout l = layout();
    artwork_->move(l.cover.topLeft().toPoint());
    title_->setGeometry(l.title.toAlignedRect());
    artist_->setGeometry(l.artist.toAlignedRect());
    const double buttonsWidth = 2 * kSideButtonSize + kCentreButtonSize + 2 * kControlSpacing;
    double x = l.controls.center().x() - buttonsWidth / 2;
    for (MediaControlButton* button : {previous_, playPause_, next_}) {
        const double side = button->width();
        button->move(QPointF(x, l.controls.center().y() - side / 2).toPoint());
        x += side + kControlSpacing;
    }
    line_->setGeometry(l.progress.toAlignedRect().adjusted(-1, -1, 1, 1));
}

NowPlayingActivityView::ProgressFrame NowPlayingActivityView::progressFrame(const QDateTime& now) const
{
    const QRectF row = progressRect();
    const QFont font = progressFont();
    ProgressFrame frame;
    frame.progress = progress(shown_, now);
    const double elapsedWidth = IslandLabel::fixedDigitsWidth(font, frame.progress.elapsed);
    const double remainingWidth = IslandLabel::fixedDigitsWidth(font, frame.progress.remaining);
    frame.elapsed = QRectF(row.left(), row.top(), elapsedWidth, row.height());
    frame.remaining = QRectF(row.right() - remainingWidth, row.top(), remainingWidth, row.height());
    const double capsuleLeft = frame.elapsed.right() + kProgressSpacing;
    const double capsuleRight = frame.remaining.left() - kProgressSpacing;
    frame.capsule = QRectF(capsuleLeft, row.center().y() - ProgressCapsule::height / 2,
                           std::max(0.0, capsuleRight - capsuleLeft), ProgressCapsule::height);
    frame.filled = filledPixels(frame.progress.fraction, frame.capsule.width() * devicePixelRatioF());
    return frame;
}

void NowPlayingActivityView::moveProgressOn()
{
    const ProgressFrame now = progressFrame(scheduler_.clock().wallNow());
    const ProgressFrame& was = shownProgress_;
    if (now.capsule != was.capsule) {
        line_->redraw(progressRect());  // a time grew or shrank a digit: the capsule moved
    } else {
        if (now.progress.elapsed != was.progress.elapsed) line_->redraw(now.elapsed);
        if (now.progress.remaining != was.progress.remaining) line_->redraw(now.remaining);
        if (now.filled != was.filled) line_->redraw(now.capsule);
    }
    shownProgress_ = now;
    updateTicking();
}

void NowPlayingActivityView::resizeEvent(QResizeEvent*)
{
    place();
    restartProgress();
}

// Shown, it paints whole: from the line as it is now.
void NowPlayingActivityView::showEvent(QShowEvent*) { restartProgress(); }

void NowPlayingActivityView::hideEvent(QHideEvent*) { updateTicking(); }

void NowPlayingActivityView::restartProgress()
{
    shownProgress_ = progressFrame(scheduler_.clock().wallNow());
    ticks_.cancel();
    // A film holds the line of the state it was made for.
    film_->stop();
    updateTicking();
}

bool NowPlayingActivityView::isTicking() const { return ticks_.isActive() || film_->isPlaying(); }

void NowPlayingActivityView::updateTicking()
{
    // A paused track's times stand still, and nobody sees a hidden card: only a playing track on
    // screen moves the line on.
    if (!isVisible() || !shown_.isPlaying()) {
        ticks_.cancel();
        if (film_->isPlaying()) {
            film_->stop();
            catchUpProgress();
        }
        return;
    }
    if (ticks_.isActive() || film_->isPlaying()) return;
    if (playProgressFilm()) return;
    const std::optional<double> next =
        untilNextChange(shown_, scheduler_.clock().wallNow(), shownProgress_.capsule.width() * devicePixelRatioF());
    if (next) ticks_ = scheduler_.after(*next, [this] { moveProgressOn(); });
}

bool NowPlayingActivityView::playProgressFilm()
{
    const double pixels = shownProgress_.capsule.width() * devicePixelRatioF();
    return film_->play({
        [this, pixels](const QDateTime& at) { return untilNextChange(shown_, at, pixels); },
        [this](QPainter& painter, const QDateTime& at) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            painter.translate(-line_->pos());
            paintProgress(painter, progressFrame(at));
        },
    });
}

void NowPlayingActivityView::catchUpProgress()
{
    shownProgress_ = progressFrame(scheduler_.clock().wallNow());
    line_->redraw(progressRect());
}

void NowPlayingActivityView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Layout l = layout();

    const int reach = softBlurReach(kCoverShadowRadius);
    const QRectF shadowArea = l.cover.adjusted(-reach, kCoverShadowOffsetY - reach, reach, kCoverShadowOffsetY + reach);
    if (event->rect().intersects(shadowArea.toAlignedRect())) {
        const double ratio = devicePixelRatioF();
        if (coverShadow_.isNull() || coverShadow_.devicePixelRatio() != ratio) {
            coverShadow_ = softShadow(l.cover.size(), ArtworkView::cornerRadius(kCoverSize),
                                      IslandTheme::black(kCoverShadowOpacity), kCoverShadowRadius, ratio);
        }
        painter.drawImage(shadowArea.topLeft(), coverShadow_);
    }

    if (!event->rect().intersects(l.controls.toAlignedRect())) return;
    const auto decoration = [&](QStringView symbol, double x, double opacity) {
        const QRectF frame(x, l.controls.top(), kDecorationWidth, l.controls.height());
        SymbolIcon::paint(painter, symbol, frame, kDecorationFontSize, IslandTheme::white(opacity), QFont::DemiBold);
    };
    decoration(u"shuffle", l.controls.left(), kShuffleOpacity);
    decoration(u"airplayaudio", l.controls.right() - kDecorationWidth, kAirPlayOpacity);
}

void NowPlayingActivityView::paintProgress(QPainter& painter, const ProgressFrame& frame) const
{
    painter.setFont(progressFont());
    painter.setPen(IslandTheme::white(kProgressTextOpacity));
    const QRectF row = progressRect();
    IslandLabel::drawFixedDigits(painter, row, Qt::AlignLeft | Qt::AlignVCenter, frame.progress.elapsed);
    IslandLabel::drawFixedDigits(painter, row, Qt::AlignRight | Qt::AlignVCenter, frame.progress.remaining);
    const double pixels = frame.capsule.width() * devicePixelRatioF();
    ProgressCapsule::paint(painter, frame.capsule, pixels > 0 ? frame.filled / pixels : 0, kProgressColor);
}
