#include "shell/dictation/DictationViews.h"

#include "dictation/TextInserter.h"
#include "dictation/TranscriptionService.h"
#include "foundation/AppSettings.h"
#include "foundation/Haptics.h"
#include "shell/island/FlankWidgets.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "shell/island/OnboardingGlow.h"
#include "shell/kit/SymbolIcon.h"
#include "skins/SkinFormat.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSpacerItem>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString kListeningPlaceholder = QStringLiteral("Speak — words land at the cursor of the focused text field.");
const QString kIdlePlaceholder = QStringLiteral("Click into a text field, press the button, and speak.");
const QString kIdleState = QStringLiteral("On device · nothing leaves this computer");
const QString kListeningState = QStringLiteral("Listening · nothing leaves this computer");

QColor recordRed() { return QColor::fromRgbF(0.93f, 0.27f, 0.24f); }
QColor recordIdle() { return IslandTheme::white(0.14); }
QColor microphoneIdle() { return IslandTheme::white(0.6); }

// Part of the way from one look's colour to the other's, each end exactly its own colour.
QColor blend(const QColor& idle, const QColor& listening, double look)
{
    if (look <= 0) return idle;
    if (look >= 1) return listening;
    return OnboardingGlow::mixOKLab(idle, listening, look);
}
QColor stateGreen() { return QColor::fromRgbF(0.24f, 0.78f, 0.42f); }

// The last `count` user-perceived characters of `text`.
QString lastCharacters(const QString& text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    int taken = 0;
    qsizetype at = text.size();
    while (taken < count && finder.toPreviousBoundary() >= 0) {
        at = finder.position();
        ++taken;
    }
    return taken < count ? text : text.mid(at);
}

}  // namespace

// Text on at most `maxLines` lines of the width given; what does not fit is cut at its head
// (the newest words stay) or its tail, with an ellipsis.
class DictationText final : public QWidget {
public:
    DictationText(double fontSize, int maxLines, bool cutHead)
        : font_(IslandLabel::font(fontSize, QFont::Medium))
        , maxLines_(maxLines)
        , cutHead_(cutHead)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    void setText(const QString& text, const QColor& color)
    {
        if (text == text_ && color == color_) return;
        text_ = text;
        color_ = color;
        updateGeometry();
        update();
    }
    const QString& text() const { return text_; }
    void setMaxLines(int lines)
    {
        if (lines == maxLines_) return;
        maxLines_ = lines;
        updateGeometry();
        update();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return int(std::ceil(layoutFor(width).size() * lineHeight())); }
    QSize sizeHint() const override { return {200, int(std::ceil(lineHeight()))}; }
    QSize minimumSizeHint() const override { return {40, int(std::ceil(lineHeight()))}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(font_);
        painter.setPen(color_);
        const QStringList lines = layoutFor(width());
        for (int i = 0; i < lines.size(); ++i)
            painter.drawText(QRectF(0, i * lineHeight(), width(), lineHeight()), Qt::AlignLeft | Qt::AlignVCenter,
                             lines[i]);
    }

private:
    double lineHeight() const { return QFontMetricsF(font_).height(); }

    QStringList wrap(const QString& text, double width) const
    {
        QTextLayout layout(text, font_);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        QStringList lines;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        return lines;
    }

    QStringList layoutFor(int width) const
    {
        if (text_.isEmpty() || width <= 0) return {};
        QStringList lines = wrap(text_, width);
        if (lines.size() <= maxLines_) return lines;
        const QString ellipsis = QStringLiteral("…");
        if (!cutHead_) {
            QStringList kept = lines.mid(0, maxLines_);
            kept.last() = QFontMetricsF(font_).elidedText(kept.last() + ellipsis, Qt::ElideRight, width);
            return kept;
        }
        // Drop words from the front until the rest fits.
        QString rest = text_;
        while (!rest.isEmpty()) {
            const qsizetype space = rest.indexOf(u' ', 1);
            rest = space < 0 ? rest.mid(1) : rest.mid(space);
            lines = wrap(ellipsis + rest.trimmed(), width);
            if (lines.size() <= maxLines_) return lines;
        }
        return {};
    }

    QFont font_;
    int maxLines_;
    bool cutHead_;
    QString text_;
    QColor color_;
};

// ---- Waveform ------------------------------------------------------------------------------

AmplitudeWaveform::Style AmplitudeWaveform::compactStyle() { return {20, 2, 2, 15, IslandTheme::white(0.75), false}; }

AmplitudeWaveform::Style AmplitudeWaveform::panelStyle() { return {44, 2, 2.5, 20, IslandTheme::white(0.85), true}; }

AmplitudeWaveform::AmplitudeWaveform(Scheduler& scheduler, Style style, QWidget* parent)
    : QWidget(parent)
    , style_(std::move(style))
    , bars_(normalized({}, style_.barCount))
    , ticker_(scheduler, [this](double seconds) {
        moved_ = std::min(moveDuration, moved_ + seconds);
        update();
        return moved_ < moveDuration;
    })
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QList<double> AmplitudeWaveform::normalized(const QList<double>& levels, int count)
{
    if (count <= 0) return {};
    if (levels.size() >= count) return levels.mid(levels.size() - count);
    return QList<double>(count - levels.size(), 0.0) + levels;
}

double AmplitudeWaveform::barHeight(double level, double maxHeight) { return std::max(level * maxHeight, 2.0); }

int AmplitudeWaveform::barCountFor(double width, double barWidth, double spacing)
{
    return std::max(8, int((width + spacing) / (barWidth + spacing)));
}

void AmplitudeWaveform::setLevels(const QList<double>& levels)
{
    QList<double> bars = normalized(levels, style_.barCount);
    if (bars == bars_) return;
    if (isVisible()) {
        // From wherever the bars are now, so a new history mid-move carries on without a jump.
        fromHeights_ = drawnHeights();
        moved_ = 0;
        ticker_.start();
    } else {
        ticker_.stop();
        moved_ = moveDuration;
    }
    bars_ = std::move(bars);
    update();
}

void AmplitudeWaveform::setOpacity(double opacity)
{
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (opacity == opacity_) return;
    opacity_ = opacity;
    update();
}

QList<double> AmplitudeWaveform::targetHeights() const
{
    QList<double> heights;
    heights.reserve(bars_.size());
    for (double level : bars_) heights.append(barHeight(level, style_.maxHeight));
    return heights;
}

QList<double> AmplitudeWaveform::drawnHeights() const
{
    QList<double> heights = targetHeights();
    if (moved_ >= moveDuration || fromHeights_.size() != heights.size()) return heights;
    const double progress = moved_ / moveDuration;
    for (qsizetype i = 0; i < heights.size(); ++i)
        heights[i] = fromHeights_[i] + (heights[i] - fromHeights_[i]) * progress;
    return heights;
}

QSize AmplitudeWaveform::sizeHint() const
{
    const double width = style_.barCount * style_.barWidth + (style_.barCount - 1) * style_.spacing;
    return {int(std::ceil(width)), int(std::ceil(style_.maxHeight))};
}

void AmplitudeWaveform::paintEvent(QPaintEvent*)
{
    QImage layer(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(devicePixelRatioF());
    layer.fill(Qt::transparent);
    {
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(style_.tint);
        const QList<double> heights = drawnHeights();
        for (int i = 0; i < heights.size(); ++i) {
            const double height = heights[i];
            const QRectF bar(i * (style_.barWidth + style_.spacing), (this->height() - height) / 2, style_.barWidth,
                             height);
            painter.drawRoundedRect(bar, style_.barWidth / 2, style_.barWidth / 2);
        }
        if (style_.edgeFade) {
            QLinearGradient fade(0, 0, width(), 0);
            fade.setColorAt(0, Qt::transparent);
            fade.setColorAt(0.11, Qt::black);
            fade.setColorAt(0.89, Qt::black);
            fade.setColorAt(1, Qt::transparent);
            painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            painter.fillRect(rect(), fade);
        }
    }
    QPainter painter(this);
    painter.setOpacity(opacity_);
    painter.drawImage(0, 0, layer);
}

// ---- Elapsed time --------------------------------------------------------------------------

// ---- Compact view --------------------------------------------------------------------------

CompactTranscribeIslandView::CompactTranscribeIslandView(TranscriptionService& service, Scheduler& scheduler,
                                                         FlankLedger& flanks, double notchGapWidth, QWidget* parent)
    : CompactAccessoryView(flanks, CompactAccessory::transcribe, notchGapWidth, parent)
    , waveform_(new AmplitudeWaveform(scheduler, AmplitudeWaveform::compactStyle()))
    , elapsed_(new ElapsedTimeLabel(scheduler, 13, 0.9))
{
    auto* left = new QWidget;
    auto* row = new QHBoxLayout(left);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(7);
    row->addWidget(new IslandLabel(QStringLiteral("mic.fill"), {}, {12, QFont::DemiBold, IslandTheme::systemRed()}), 0,
                   Qt::AlignVCenter);
    row->addWidget(elapsed_, 0, Qt::AlignVCenter);
    setAccessibleName(QStringLiteral("Transcribing"));
    showFlanks(left, waveform_);

    const auto follow = [this, &service] {
        waveform_->setLevels(service.levelHistory());
        elapsed_->setVisible(service.startedAt().has_value());
        elapsed_->setStart(service.startedAt());
    };
    connect(&service, &TranscriptionService::levelHistoryChanged, this, follow);
    connect(&service, &TranscriptionService::startedAtChanged, this, follow);
    follow();
}

// ---- Record button -------------------------------------------------------------------------

DictationRecordButton::DictationRecordButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setFixedSize(diameter, diameter);
    setCursor(Qt::PointingHandCursor);
    setListening(false);
}

void DictationRecordButton::setListening(bool listening)
{
    listening_ = listening;
    setToolTip(listening ? QStringLiteral("Stop transcribing") : QStringLiteral("Start transcribing"));
    update();
}

void DictationRecordButton::setLook(double look)
{
    if (look == look_) return;
    look_ = look;
    update();
}

void DictationRecordButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The spring may overshoot a little; the look stays within its two ends.
    const double look = std::clamp(look_, 0.0, 1.0);
    painter.setBrush(blend(recordIdle(), recordRed(), look));
    painter.drawEllipse(QRectF(0, 0, diameter, diameter));
    if (look > 0) {
        painter.setOpacity(look);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF((diameter - 15) / 2.0, (diameter - 15) / 2.0, 15, 15), 3, 3);
    }
    if (look < 1) {
        painter.setOpacity(1 - look);
        SymbolIcon::paint(painter, u"mic.fill", QRectF(0, 0, diameter, diameter), 18, Qt::white, QFont::DemiBold);
    }
}

// ---- Panel ---------------------------------------------------------------------------------

namespace {

class TextButton final : public QAbstractButton {
public:
    explicit TextButton(const QString& text)
    {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        setFont(IslandLabel::font(11.5, QFont::DemiBold));
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return {int(std::ceil(metrics.horizontalAdvance(text()))), int(std::ceil(metrics.height()))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(IslandTheme::accent());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
};

}  // namespace

TranscribeActivityView::TranscribeActivityView(TranscriptionService& service, TextInserter& inserter,
                                               const AppSettings& settings, Scheduler& scheduler,
                                               DictationActions actions, QWidget* parent)
    : QWidget(parent)
    , service_(service)
    , inserter_(inserter)
    , settings_(settings)
    , scheduler_(scheduler)
    , actions_(std::move(actions))
    , microphone_(new IslandLabel(QStringLiteral("mic.fill"), {}, {13, QFont::DemiBold, IslandTheme::white(0.6)}))
    , elapsed_(new ElapsedTimeLabel(scheduler, 12, 0.6))
    , stateDot_(new ColorDot(IslandTheme::white(0.35), 5))
    , state_(new DictationText(11.5, 2, false))
    , waveform_(new AmplitudeWaveform(scheduler, AmplitudeWaveform::panelStyle()))
    , transcript_(new DictationText(13, 2, true))
    , copy_(new TextButton(QStringLiteral("Copy transcript")))
    , record_(new DictationRecordButton)
    , ticker_(scheduler, [this](double seconds) { return step(seconds); })
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 8);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(7);
    header->addWidget(microphone_, 0, Qt::AlignVCenter);
    header->addWidget(new IslandLabel({}, QStringLiteral("Transcribe"), {15, QFont::DemiBold, IslandTheme::primary()}),
                      0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(elapsed_, 0, Qt::AlignVCenter);
    column->addLayout(header);
    column->addSpacing(3);

    auto* stateRow = new QHBoxLayout;
    stateRow->setSpacing(5);
    stateRow->addWidget(stateDot_, 0, Qt::AlignVCenter);
    stateRow->addWidget(state_, 1);
    column->addLayout(stateRow);
    // Flexible room: 8 points above the main row and 6 below it where the card allows, less
    // under a notch, where the card is shorter.
    column->addSpacerItem(new QSpacerItem(0, 8, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* main = new QHBoxLayout;
    main->setSpacing(16);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    auto* waveFrame = new QWidget;
    waveFrame->setFixedHeight(22);
    auto* waveLayout = new QHBoxLayout(waveFrame);
    waveLayout->setContentsMargins(0, 0, 0, 0);
    waveLayout->addWidget(waveform_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    texts->addWidget(waveFrame);
    texts->addWidget(transcript_);
    texts->addWidget(copy_, 0, Qt::AlignLeft);
    main->addLayout(texts, 1);
    main->addWidget(record_, 0, Qt::AlignVCenter);
    column->addLayout(main);
    column->addSpacerItem(new QSpacerItem(0, 6, QSizePolicy::Minimum, QSizePolicy::Expanding));

    copy_->setToolTip(QStringLiteral("Copy the transcript (it also lands in the Tray)"));
    connect(copy_, &QAbstractButton::clicked, this, [this] {
        Haptics::tick();
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(service_.transcript());
    });
    connect(record_, &QAbstractButton::clicked, this, [this] {
        Haptics::tick();
        if (service_.isListening()) {
            service_.stop();
        } else {
            actions_.start();
        }
    });
    connect(&service_, &TranscriptionService::isListeningChanged, this, [this] { refresh(); });
    connect(&service_, &TranscriptionService::transcriptChanged, this, [this] { refresh(); });
    connect(&service_, &TranscriptionService::errorMessageChanged, this, [this] { refresh(); });
    connect(&service_, &TranscriptionService::startedAtChanged, this, [this] { refresh(); });
    // The waveform is the only part that moves with every buffer.
    connect(&service_, &TranscriptionService::levelHistoryChanged, waveform_,
            [this] { waveform_->setLevels(service_.levelHistory()); });
    refresh();
}

QString TranscribeActivityView::displayTranscript(const QString& transcript, bool listening)
{
    if (!transcript.isEmpty()) return lastCharacters(transcript, shownCharacters);
    return listening ? kListeningPlaceholder : kIdlePlaceholder;
}

QString TranscribeActivityView::listeningState(const std::optional<QString>& appName)
{
    return appName ? QStringLiteral("Typing into ") + *appName : kListeningState;
}

QString TranscribeActivityView::stateText() const { return state_->text(); }
QString TranscribeActivityView::transcriptText() const { return transcript_->text(); }
bool TranscribeActivityView::showsCopyButton() const { return !copy_->isHidden(); }
bool TranscribeActivityView::showsWaveform() const { return !waveform_->parentWidget()->isHidden(); }

bool TranscribeActivityView::step(double seconds)
{
    listeningLook_.step(seconds);
    showListeningLook();
    return listeningLook_.isMoving();
}

void TranscribeActivityView::showListeningLook()
{
    const double look = listeningLook_.value();
    const double shown = std::clamp(look, 0.0, 1.0);
    microphone_->setColor(blend(microphoneIdle(), IslandTheme::systemRed(), shown));
    record_->setLook(look);
    // The waveform stays while it fades out and goes once the look has come to rest at idle.
    waveform_->setOpacity(shown);
    waveform_->parentWidget()->setVisible(listeningLook_.target() > 0 || listeningLook_.isMoving());
}

void TranscribeActivityView::refresh()
{
    const bool listening = service_.isListening();
    elapsed_->setVisible(listening && service_.startedAt());
    elapsed_->setStart(listening ? service_.startedAt() : std::nullopt);
    // A start or a stop on screen moves on the panel's spring; the first look, or one off
    // screen, is taken at once.
    if (shownListening_ != listening) {
        const double target = listening ? 1 : 0;
        if (shownListening_ && isVisible()) {
            listeningLook_.animateTo(target, Springs::reveal(settings_.animationSpeed()));
            if (listeningLook_.isMoving()) ticker_.start();
        } else {
            listeningLook_.jumpTo(target);
        }
        shownListening_ = listening;
    }
    showListeningLook();
    waveform_->setLevels(service_.levelHistory());
    const QString& transcript = service_.transcript();
    transcript_->setText(displayTranscript(transcript, listening),
                         IslandTheme::white(transcript.isEmpty() ? 0.45 : 0.88));
    copy_->setVisible(!transcript.isEmpty() && !listening);
    record_->setListening(listening);
    updateTicking();
    refreshState();
}

void TranscribeActivityView::refreshState()
{
    if (const std::optional<QString>& error = service_.errorMessage()) {
        stateDot_->hide();
        state_->setText(*error, IslandTheme::systemRed());
        return;
    }
    if (service_.isListening()) {
        appName_ = settings_.dictationInsertEnabled() ? inserter_.insertionTargetAppName() : std::nullopt;
        stateDot_->setColor(appName_ ? stateGreen() : IslandTheme::white(0.35));
        stateDot_->show();
        state_->setText(listeningState(appName_), IslandTheme::white(0.55));
        return;
    }
    stateDot_->hide();
    state_->setText(kIdleState, IslandTheme::white(0.55));
}

bool TranscribeActivityView::event(QEvent* event)
{
    // A card too short for two lines of transcript (under a notch) shows the newest line.
    if (event->type() == QEvent::Resize) {
        transcript_->setMaxLines(2);
        if (layout()->totalHeightForWidth(width()) > height()) transcript_->setMaxLines(1);
    }
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) updateTicking();
    // Hidden mid-move: the panel comes back at rest.
    if (event->type() == QEvent::Hide && ticker_.isTicking()) {
        ticker_.stop();
        listeningLook_.jumpTo(listeningLook_.target());
        showListeningLook();
    }
    return handled;
}

void TranscribeActivityView::updateTicking()
{
    // The app being typed into is asked for once a second, only while listening on screen.
    if (service_.isListening() && !service_.errorMessage() && isVisible()) {
        if (!stateTick_.isActive()) stateTick_ = scheduler_.every(1.0, [this] { refreshState(); });
    } else {
        stateTick_.cancel();
    }
}
