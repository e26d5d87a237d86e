#pragma once

#include "agents/AgentSessionReader.h"
#include "agents/AgentSource.h"
#include "agents/AgentStatus.h"
#include "agents/AgentWorker.h"
#include "foundation/Scheduler.h"
#include "foundation/WatchPoll.h"
#include "platform/FileWatch.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The coding agents' sessions as the island follows them: answers status requests from the
// session reader on one worker thread (requests in turn, replies back on this thread), and
// publishes the newest working or waiting session (`running`). `running` follows the log
// folders through inotify (every folder of both trees) plus one single-shot timer at the next
// moment the state changes by the clock alone; it polls, slowly, only while the folders can't be
// watched, and each poll tries the watch again.
// Events come in bursts: those of one turn, and those that come while a read is under way, make
// one read. A read takes a bounded turn's worth of each log; a log that holds more is read on in
// the turns after, and the state is published once the logs are read to their ends.
class AgentSessions final : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<AgentStatus> running READ running NOTIFY runningChanged)

public:
    using Threading = AgentWorker::Threading;

    // Reads the logs below `home`; an empty `home` reads nothing and never has a session.
    AgentSessions(Scheduler& scheduler, QString home, Threading threading = Threading::worker,
                  QObject* parent = nullptr);
    ~AgentSessions() override;

    using StatusReply = std::function<void(std::optional<AgentStatus>)>;
    // Reads the status of `source`'s newest session; `reply` runs on this thread unless this
    // object is gone by then.
    void requestStatus(AgentSource source, StatusReply reply);
    // Reads the status of Claude Code's session `sessionID` (working in `cwd`), whichever session
    // is the newest; `reply` as above.
    void requestClaudeSession(const QString& sessionID, const std::optional<QString>& cwd, StatusReply reply);

    // Follows the log folders and keeps `running` current.
    void start();
    void stop();
    bool isRunning() const { return started_; }
    // Whether the folders are followed by inotify (else they are polled every pollInterval).
    bool isWatching() const { return watching_; }

    // The newest working or waiting session of Claude Code or Codex.
    const std::optional<AgentStatus>& running() const { return running_; }

    // Only when the folders cannot be watched: every wake-up of a resting app counts.
    static constexpr double pollInterval = WatchPoll::kInterval;
    // More logs than this touched between two reads: the trees are walked instead.
    static constexpr int maxTouched = 64;

    // The reader, for tests that count its work: look only between turns with inlined threading.
    const AgentSessionReader& reader() const { return *reader_; }

signals:
    void runningChanged(const std::optional<AgentStatus>& running);

private:
    struct Readings {
        AgentSessionReader::Reading claude;
        AgentSessionReader::Reading codex;
    };

    // Asks for both agents' statuses again (walking the trees of `walk`) and publishes the newer
    // busy one. Runs once at a time; what comes in meanwhile is gathered for the next.
    void refreshRunning();
    void scheduleRefresh();
    // The next refresh walks both log trees, not only the logs it knows.
    void walkAll();
    // Without a watch, both trees are walked every pollInterval, and the watch tried again.
    void startPolling();
    void applyReadings(const Readings& readings);
    void scheduleEdge(const std::optional<QDateTime>& edge);

    // inotify
    bool openWatch();
    void closeWatch();
    void watchSource(AgentSource source);
    void watchTree(AgentSource source, const QString& folder, int depth);
    void readEvents(const QList<FileWatch::Event>& events);

    Scheduler& scheduler_;
    QString home_;
    std::unique_ptr<AgentSessionReader> reader_;  // used on the worker only
    std::unique_ptr<AgentWorker> worker_;         // last: it finishes its job before the reader goes

    bool started_ = false;
    std::optional<AgentStatus> running_;
    bool refreshing_ = false;
    bool refreshQueued_ = false;
    QMap<AgentSource, bool> needsWalk_;
    QMap<AgentSource, QStringList> touched_;  // logs other than the known one appended to
    QMap<AgentSource, QString> knownLog_;
    TaskHandle edgeTask_;
    bool refreshScheduled_ = false;

    std::unique_ptr<FileWatch> watch_ = FileWatch::create();
    bool watching_ = false;
    int watchError_ = 0;  // why the last watch could not be added
    WatchPoll poll_;
    struct Watched {
        AgentSource source;
        QString folder;
        bool insideTree;  // false: an ancestor watched until the tree appears
    };
    QHash<int, Watched> watches_;
};
