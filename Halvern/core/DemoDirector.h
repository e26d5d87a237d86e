#pragma once

#include "calendar/CallSessionMonitor.h"
#include "core/TransientActivity.h"
#include "foundation/Scheduler.h"

#include <IslandCore/IslandActivity.h>

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

// The guided tour of the welcome window: nine beats, each with a caption for the window and an
// action that makes the real island show one feature, filling the services with sample content
// where the feature needs some. The user steps through the beats; when the tour ends or is
// abandoned every service it filled is put back. Everything runs on the scheduler: a beat's
// steps are delayed tasks, one at a time, cancelled when the next beat starts.
class DemoDirector final : public QObject {
    Q_OBJECT
public:
    // What the tour does to the island and its services. The model fills it in; an entry left
    // empty does nothing.
    struct Stage {
        std::function<void()> closeExpanded;
        std::function<void(island::IslandActivity)> select;
        // A forced peek; a pinned island refuses it.
        std::function<void(const TransientRequest&)> presentPeek;
        std::function<void()> refreshCompactAccessory;
        // The tour started or stopped running.
        std::function<void(bool running)> runningChanged;
        // Whether the island hangs from a notch: the captions name the notch, else the island.
        // None: the notch.
        std::function<bool()> hangsFromNotch;

        // The previews, each marking its service as showing sample content...
        std::function<void()> showNowPlayingPreview;
        std::function<void()> showTrayPreview;
        std::function<void()> showCallPreview;   // sampleCall(), frozen in place
        std::function<void()> showAgentPreview;  // the sample coding agent in front, working
        std::function<void()> showUsagePreview;
        // ...and their ends, which clear the mark whether or not the preview was shown.
        std::function<void()> endNowPlayingPreview;
        std::function<void()> endCallPreview;
        std::function<void()> endUsagePreview;
        std::function<void()> endAgentPreview;
        std::function<void()> endTrayPreview;
    };

    // One timed step of a beat: `delay` seconds after the step before (or the beat's start).
    struct Move {
        double delay = 0;
        std::function<void(Stage&)> act;
    };
    struct Beat {
        QString caption;
        QString subcaption;
        std::vector<Move> play;
    };

    // The pause between a beat's start and its action, the least time a beat plays before the
    // next may be offered, and the inactivity after which the tour is abandoned.
    static constexpr double kLeadIn = 0.45;
    static constexpr double kMinimumBeat = 1.2;
    static constexpr double kWatchdog = 900;

    DemoDirector(Scheduler& scheduler, Stage stage, QObject* parent = nullptr);

    // The nine beats of the tour, naming the notch or, where the island floats, the island.
    static std::vector<Beat> makeScript(bool notched);
    // The sample call of the meetings beat, starting 494 s before `now`.
    static CallSessionMonitor::Session sampleCall(const QDateTime& now);

    const QString& caption() const { return caption_; }
    const QString& subcaption() const { return subcaption_; }
    int index() const { return index_; }
    int total() const { return static_cast<int>(script_.size()); }
    bool isRunning() const { return isRunning_; }
    bool hasRun() const { return hasRun_; }
    bool completed() const { return completed_; }
    bool canAdvance() const { return canAdvance_; }
    int resumeIndex() const { return resumeIndex_; }

    // Called each time the tour finishes (the window's continue).
    std::function<void()> onFinish;

    // Begins the tour, or resumes it at the beat last shown; nothing while it runs or once it
    // was completed.
    void start();
    // Plays beat `index` (a negative one plays the first), ending the beat in progress; past the
    // last beat the tour finishes.
    void show(int index);
    // Abandons a running tour and puts the services back; nothing when no tour runs.
    void cancel();

    // Whether a delayed task of the tour is pending (nothing stays scheduled after a tour).
    bool hasPendingWork() const { return runTask_.isActive() || watchdogTask_.isActive(); }

signals:
    // Any of the published values changed.
    void changed();

private:
    void finish();
    void setRunning(bool running);
    void armWatchdog();
    void runMove(std::size_t move, double startedAt);
    void beatReturned(double startedAt);
    void restoreServices();

    Scheduler& scheduler_;
    Stage stage_;
    bool notched_ = true;  // what the script's captions name
    std::vector<Beat> script_;
    QString caption_;
    QString subcaption_;
    int index_ = 0;
    bool isRunning_ = false;
    bool hasRun_ = false;
    bool completed_ = false;
    bool canAdvance_ = false;
    int resumeIndex_ = 0;
    // A beat's task exists from show() until the tour is cancelled or finished, like the
    // handle of the beat's play, even once its steps have all run.
    bool hasBeatTask_ = false;
    TaskHandle runTask_;
    TaskHandle watchdogTask_;
};
