#include "shell/media/FocusActivityView.h"

#include "foundation/Haptics.h"
#include "media/FocusTimerService.h"
#include "shell/kit/CardButton.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/ProgressCapsule.h"
#include "shell/media/TimerRuler.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDigitsSize = 44;

IslandLabel* bigDigits(const QString& text, const QColor& color, QWidget* parent)
{
    return new IslandLabel({}, text, {kDigitsSize, QFont::DemiBold, color, true}, parent);
}

// The large digits' box: their ink and a little room, not the face's whole line, which would
// leave a gap above them the cards cannot spare.
double digitsBoxHeight()
{
    return std::ceil(QFontMetricsF(IslandLabel::font(kDigitsSize, QFont::DemiBold)).capHeight()) + 6;
}

// The ruler and what it chooses: the length in large digits and Start Timer.
class TimerScrubberView final : public QWidget {
public:
    TimerScrubberView(FocusTimerService& service, Scheduler& scheduler, double animationSpeed, QWidget* parent)
        : QWidget(parent)
        , service_(service)
        , scheduler_(scheduler)
        , animationSpeed_(animationSpeed)
        , ruler_(new TimerRuler(scheduler, animationSpeed, this))
        , start_(new CardButton({}, tr("Start Timer"), IslandTheme::focusTimer(), IslandTheme::primary(), this))
        , length_(bigDigits(lengthText(service.selectedMinutes()), IslandTheme::focusTimer(), this))
    {
        ruler_->load(service.selectedMinutes());
        ruler_->onValueChanged = [this](double minutes) {
            length_->rollText(lengthText(TimerScale::wholeMinutes(minutes)), scheduler_,
                              Springs::settle(animationSpeed_));
        };
        ruler_->onSettled = [this](int minutes) { service_.setMinutes(minutes); };
        connect(start_, &QAbstractButton::clicked, this, [this] {
            service_.start(TimerScale::wholeMinutes(ruler_->value()));
            Haptics::tick();
        });
    }

    TimerRuler* ruler() const { return ruler_; }

    static QString lengthText(int minutes) { return QString::asprintf("%d:00", minutes); }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const double rulerHeight = TimerRuler::preferredHeight();
        ruler_->setGeometry(QRectF(0, 0, width(), rulerHeight).toRect());
        const QSize lengthSize(length_->sizeHint().width(), int(digitsBoxHeight()));
        const double rowTop = rulerHeight + 12;
        const double rowHeight = std::max<double>(lengthSize.height(), CardButton::height);
        const QSize startSize = start_->sizeHint();
        start_->setGeometry(
            QRectF(0, rowTop + (rowHeight - startSize.height()) / 2, startSize.width(), startSize.height()).toRect());
        length_->setGeometry(QRectF(width() - lengthSize.width(), rowTop + (rowHeight - lengthSize.height()) / 2,
                                    lengthSize.width(), lengthSize.height())
                                 .toRect());
    }

private:
    FocusTimerService& service_;
    Scheduler& scheduler_;
    double animationSpeed_;
    TimerRuler* ruler_;
    CardButton* start_;
    IslandLabel* length_;
};

// The minutes left on the running card's scale, sliding toward lower minutes as time passes.
class TimerTicksStrip final : public QWidget {
public:
    explicit TimerTicksStrip(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    static constexpr double preferredHeight = 40;

    void setMinutes(double minutes)
    {
        if (minutes == minutes_) return;
        minutes_ = minutes;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        TimerScale::paint(painter, size(), minutes_, IslandTheme::focusTimer(), TimerScale::stripTicks);
    }

private:
    double minutes_ = -1;
};

// The run under way: the time left, how far it has come, and Pause and Reset.
class TimerRunningView final : public QWidget {
public:
    TimerRunningView(FocusTimerService& service, QWidget* parent)
        : QWidget(parent)
        , service_(service)
        , caption_(new IslandLabel({}, tr("focus"), {11, QFont::Normal, IslandTheme::white(0.4), false}, this))
        , countdown_(bigDigits({}, IslandTheme::primary(), this))
        , progress_(new ProgressCapsule(service.progress(), IslandTheme::focusTimer(), this))
        , strip_(new TimerTicksStrip(this))
        , pause_(new CardButton(QStringLiteral("pause.fill"), tr("Pause"), IslandTheme::focusTimer(),
                                IslandTheme::primary(), this))
        , reset_(new CardButton(QStringLiteral("arrow.counterclockwise"), {}, IslandTheme::white(0.14),
                                IslandTheme::primary(), this))
    {
        reset_->setToolTip(tr("Reset"));
        reset_->setAccessibleName(tr("Reset timer"));
        connect(pause_, &QAbstractButton::clicked, this, [this] {
            service_.pause();
            Haptics::tick();
        });
        connect(reset_, &QAbstractButton::clicked, this, [this] {
            service_.reset(service_.selectedMinutes());
            Haptics::tick();
        });
        // The service publishes four times a second; what the card shows changes once a second.
        connect(&service_, &FocusTimerService::remainingChanged, this, &TimerRunningView::refresh);
        refresh();
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const double w = width();
        const double digitsHeight = digitsBoxHeight();
        // Beside the strip everything keeps its size; on a short card the strip gives way down
        // to what its numbers and ticks need, then the padding on top, then the gaps between rows.
        const double rows = digitsHeight + ProgressCapsule::height + CardButton::height;
        const double stripHeight =
            std::clamp(height() - kTop - rows - 3 * kSpacing, kStripLeast, TimerTicksStrip::preferredHeight);
        const double spacing = std::clamp((height() - rows - stripHeight) / 3, kSpacingLeast, kSpacing);
        const double top = std::clamp(height() - rows - stripHeight - 3 * spacing, 0.0, kTop);

        const double digitsWidth = countdown_->sizeHint().width();
        countdown_->setGeometry(QRectF(w - digitsWidth, top, digitsWidth, digitsHeight).toRect());
        // The caption shares the countdown's baseline.
        const QSize caption = caption_->sizeHint();
        const double baseline = top + digitsHeight / 2 + inkCentre(kDigitsSize);
        caption_->setGeometry(
            QRectF(0, baseline - caption.height() / 2.0 - inkCentre(11), caption.width(), caption.height()).toRect());

        double y = top + digitsHeight + spacing;
        progress_->setGeometry(QRectF(0, y, w, ProgressCapsule::height).toRect());
        y += ProgressCapsule::height + spacing;
        strip_->setGeometry(QRectF(0, y, w, stripHeight).toRect());
        y += stripHeight + spacing;
        const double side = CardButton::height;
        pause_->setGeometry(QRectF(0, y, w - side - spacing, side).toRect());
        reset_->setGeometry(QRectF(w - side, y, side, side).toRect());
    }

private:
    static constexpr double kTop = 6;
    static constexpr double kSpacing = 10;
    static constexpr double kSpacingLeast = 4;
    // The strip's numbers above and its longest ticks below, apart.
    static constexpr double kStripLeast = 32;

    // Between a label's middle and its baseline, for the island's face at `size`.
    static double inkCentre(double size)
    {
        const QFontMetricsF metrics(IslandLabel::font(size, QFont::Normal));
        return (metrics.ascent() - metrics.descent()) / 2;
    }

    void refresh()
    {
        const QString text = service_.formattedRemaining();
        if (text == countdown_->text()) return;
        countdown_->setText(text);
        progress_->setValue(service_.progress());
        strip_->setMinutes(service_.remaining() / 60);
    }

    FocusTimerService& service_;
    IslandLabel* caption_;
    IslandLabel* countdown_;
    ProgressCapsule* progress_;
    TimerTicksStrip* strip_;
    CardButton* pause_;
    CardButton* reset_;
};

}  // namespace

FocusActivityView::FocusActivityView(FocusTimerService& service, Scheduler& scheduler, double animationSpeed,
                                     QWidget* parent)
    : QWidget(parent)
    , service_(service)
    , scheduler_(scheduler)
    , animationSpeed_(animationSpeed)
{
    connect(&service_, &FocusTimerService::isRunningChanged, this, &FocusActivityView::follow);
    follow();
}

void FocusActivityView::follow()
{
    const bool running = service_.isRunning();
    if (content_ && running == showsRunning_) return;
    showsRunning_ = running;
    delete content_.data();
    if (running) {
        content_ = new TimerRunningView(service_, this);
    } else {
        content_ = new TimerScrubberView(service_, scheduler_, animationSpeed_, this);
    }
    placeContent();
    content_->show();
}

void FocusActivityView::placeContent()
{
    if (content_) content_->setGeometry(QRectF(rect()).adjusted(0, topPadding, 0, -bottomPadding).toRect());
}

void FocusActivityView::resizeEvent(QResizeEvent*) { placeContent(); }

void FocusActivityView::wheelEvent(QWheelEvent* event)
{
    // A scroll beside the ruler, within its reach, still moves it.
    auto* scrubber = showsRunning_ ? nullptr : static_cast<TimerScrubberView*>(content_.data());
    if (!scrubber) return event->ignore();
    TimerRuler* ruler = scrubber->ruler();
    const QPointF position = ruler->mapFrom(this, event->position());
    event->setAccepted(ruler->scroll(position, event->pixelDelta(), event->phase()));
}
