#pragma once

#include "foundation/Scheduler.h"
#include "foundation/SpringAnimator.h"
#include "shell/island/CompactAccessoryView.h"
#include "shell/kit/ElapsedTimeLabel.h"
#include "shell/kit/FrameTicker.h"

#include <QAbstractButton>
#include <QColor>
#include <QDateTime>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class FlankLedger;
class AppSettings;
class ColorDot;
class IslandLabel;
class TextInserter;
class TranscriptionService;
class DictationText;

// The microphone's level history as a row of rounded bars, the newest on the right; each bar
// is level × the height tall, at least 2. A new history moves the bars there linearly over
// 0.09 s; frames tick only during that move, and a hidden row takes a new history at once.
class AmplitudeWaveform final : public QWidget {
    Q_OBJECT
public:
    struct Style {
        int barCount = 20;
        double barWidth = 2;
        double spacing = 2;
        double maxHeight = 15;
        QColor tint;
        bool edgeFade = false;
    };
    // The compact island's and the dictation panel's.
    static Style compactStyle();
    static Style panelStyle();

    static constexpr double moveDuration = 0.09;

    AmplitudeWaveform(Scheduler& scheduler, Style style, QWidget* parent = nullptr);

    void setLevels(const QList<double>& levels);
    const Style& style() const { return style_; }
    // How much of the row shows, 0 to 1 (for a fade in or out).
    void setOpacity(double opacity);
    double opacity() const { return opacity_; }
    // The bars' heights as drawn now, oldest first.
    QList<double> drawnHeights() const;
    bool isAnimating() const { return ticker_.isTicking(); }

    // The last `count` levels, zeros in front when there are fewer.
    static QList<double> normalized(const QList<double>& levels, int count);
    // A bar's height: level × the maximum, at least 2; levels above 1 are not clamped.
    static double barHeight(double level, double maxHeight);
    // Bars that fit a width: at least 8.
    static int barCountFor(double width, double barWidth, double spacing);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<double> targetHeights() const;

    Style style_;
    QList<double> bars_;
    QList<double> fromHeights_;    // where the current move started
    double moved_ = moveDuration;  // seconds into the current move
    double opacity_ = 1;
    FrameTicker ticker_;
};

// Dictation in the compact island: a red microphone and the elapsed time left of the notch,
// the live waveform right of it.
class CompactTranscribeIslandView final : public CompactAccessoryView {
    Q_OBJECT
public:
    CompactTranscribeIslandView(TranscriptionService& service, Scheduler& scheduler, FlankLedger& flanks,
                                double notchGapWidth, QWidget* parent = nullptr);

    AmplitudeWaveform* waveform() const { return waveform_; }
    ElapsedTimeLabel* elapsed() const { return elapsed_; }

private:
    AmplitudeWaveform* waveform_;
    ElapsedTimeLabel* elapsed_;
};

// The round record button of the dictation panel: a microphone on a dim disc while idle, a
// stop square on red while listening. Between the two, the look is a blend: 0 idle, 1 listening.
class DictationRecordButton final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int diameter = 46;

    explicit DictationRecordButton(QWidget* parent = nullptr);
    void setListening(bool listening);
    bool isListening() const { return listening_; }
    void setLook(double look);
    double look() const { return look_; }
    QSize sizeHint() const override { return {diameter, diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool listening_ = false;
    double look_ = 0;
};

// What the dictation panel does through the island around it.
struct DictationActions {
    // Starts dictating, as the shortcut does (asking for the microphone first where needed).
    std::function<void()> start;
};

// The expanded island's dictation panel: header with the elapsed time, the state line, the
// live waveform and transcript, the copy button and the record button. Starting and stopping
// move the panel on its spring: the waveform fades in and out, the microphone and the record
// button blend into their other look. Frames tick only during that move, and only on screen.
class TranscribeActivityView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int shownCharacters = 160;

    // `inserter` names the app the words are typed into.
    TranscribeActivityView(TranscriptionService& service, TextInserter& inserter, const AppSettings& settings,
                           Scheduler& scheduler, DictationActions actions, QWidget* parent = nullptr);

    // What the transcript area shows: the last 160 characters, or the placeholder.
    static QString displayTranscript(const QString& transcript, bool listening);
    // The state line while listening: "Typing into <app>" or the plain one.
    static QString listeningState(const std::optional<QString>& appName);

    QString stateText() const;
    QString transcriptText() const;
    bool showsCopyButton() const;
    // The waveform is on screen, fading included.
    bool showsWaveform() const;
    // Where the listening look is: 0 idle, 1 listening (a spring, so it may overshoot).
    double listeningLevel() const { return listeningLook_.value(); }
    bool isAnimating() const { return ticker_.isTicking(); }
    QAbstractButton* copyButton() const { return copy_; }
    AmplitudeWaveform* waveform() const { return waveform_; }
    DictationRecordButton* recordButton() const { return record_; }

protected:
    bool event(QEvent* event) override;

private:
    void refresh();
    void refreshState();
    void updateTicking();
    bool step(double seconds);
    void showListeningLook();

    TranscriptionService& service_;
    TextInserter& inserter_;
    const AppSettings& settings_;
    Scheduler& scheduler_;
    DictationActions actions_;
    IslandLabel* microphone_;
    ElapsedTimeLabel* elapsed_;
    ColorDot* stateDot_;
    DictationText* state_;
    AmplitudeWaveform* waveform_;
    DictationText* transcript_;
    QAbstractButton* copy_;
    DictationRecordButton* record_;
    std::optional<QString> appName_;
    TaskHandle stateTick_;
    std::optional<bool> shownListening_;
    SpringAnimator listeningLook_;
    FrameTicker ticker_;
};
