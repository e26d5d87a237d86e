#include "agents/AgentSessions.h"

#include "agents/AgentLogTree.h"
#include "foundation/Publish.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace {

using Change = FileWatch::Change;
using Option = FileWatch::Option;
constexpr FileWatch::Changes treeEvents = Change::created | Change::modified | Change::movedOut | Change::movedIn |
                                          Change::deleted | Change::selfDeleted | Change::selfMoved;
constexpr FileWatch::Changes ancestorEvents = Change::created | Change::movedIn;
constexpr FileWatch::Changes arrivals = ancestorEvents;
constexpr AgentSource polledSources[] = {AgentSource::claude, AgentSource::codex};

constexpr int requestTurns = int(AgentSessionReader::readLimit / AgentSessionReader::turnBytes) + 1;

QString treeRoot(const QString& home, AgentSource source) { return AgentSessionReader(home).logFolder(source); }

}  // namespace

AgentSessions::AgentSessions(Scheduler& scheduler, QString home, Threading threading, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
    , home_(std::move(home))
    , reader_(std::make_unique<AgentSessionReader>(home_))
    , worker_(std::make_unique<AgentWorker>(scheduler, threading, "agent-sessions"))
    , poll_(
          scheduler, [this] { return openWatch(); },
          [this] {
              walkAll();
              refreshRunning();
          })
{
}

AgentSessions::~AgentSessions()
{
    closeWatch();
    // The worker finishes the read in hand; its reply is dropped with this object.
    AgentWorker* worker = worker_.release();
    delete worker;
}

void AgentSessions::requestStatus(AgentSource source, StatusReply reply)
{
    const QDateTime now = scheduler_.clock().wallNow();
    AgentSessionReader* reader = reader_.get();
    AgentWorker* worker = worker_.get();
    worker->post([this, reader, worker, source, now, reply = std::move(reply)] {
        // A request is answered in one job: the log is read on as far as a first read reaches.
        AgentSessionReader::Reading reading = reader->status(source, now);
        for (int turn = 0; reading.unfinished && turn < requestTurns; ++turn)
            reading = reader->status(source, now, false);
        worker->deliver(this, [reply, status = reading.status] { reply(status); });
    });
}

void AgentSessions::requestClaudeSession(const QString& sessionID, const std::optional<QString>& cwd, StatusReply reply)
{
    const QDateTime now = scheduler_.clock().wallNow();
    AgentSessionReader* reader = reader_.get();
    AgentWorker* worker = worker_.get();
    worker->post([this, reader, worker, sessionID, cwd, now, reply = std::move(reply)] {
        // The log is looked for once: outside the folder named after `cwd` that walks the tree.
        const std::optional<QString> log = reader->claudeSessionLog(sessionID, cwd);
        AgentSessionReader::Reading reading = log ? reader->claudeSessionIn(*log, now) : AgentSessionReader::Reading{};
        for (int turn = 0; reading.unfinished && turn < requestTurns; ++turn)
            reading = reader->claudeSessionIn(*log, now);
        worker->deliver(this, [reply, status = reading.status] { reply(status); });
    });
}

void AgentSessions::start()
{
    if (started_) return;
    started_ = true;
    walkAll();
    if (!openWatch()) startPolling();
    refreshRunning();
}

void AgentSessions::stop()
{
    if (!started_) return;
    started_ = false;
    closeWatch();
    poll_.stop();
    edgeTask_.cancel();
    refreshScheduled_ = false;
    refreshQueued_ = false;
    // Nothing follows the sessions any more: what was busy can no longer be vouched for.
    if (running_) publish(this, running_, std::optional<AgentStatus>(), &AgentSessions::runningChanged);
}

void AgentSessions::walkAll()
{
    needsWalk_ = {{AgentSource::claude, true}, {AgentSource::codex, true}};
    touched_.clear();
}

void AgentSessions::startPolling() { poll_.start(QStringLiteral("The agents' log folders"), watchError_); }

void AgentSessions::scheduleRefresh()
{
    // Events come in bursts: one refresh on the next turn takes them all.
    if (refreshScheduled_) return;
    refreshScheduled_ = true;
    QPointer<AgentSessions> self(this);
    scheduler_.later([self] {
        if (!self || !self->refreshScheduled_) return;
        self->refreshScheduled_ = false;
        self->refreshRunning();
    });
}

void AgentSessions::refreshRunning()
{
    if (!started_) return;
    if (refreshing_) {
        refreshQueued_ = true;
        return;
    }
    refreshing_ = true;
    const QDateTime now = scheduler_.clock().wallNow();
    const bool walkClaude = needsWalk_.value(AgentSource::claude, true);
    const bool walkCodex = needsWalk_.value(AgentSource::codex, true);
    needsWalk_ = {{AgentSource::claude, false}, {AgentSource::codex, false}};
    const QStringList touchedClaude = touched_.take(AgentSource::claude);
    const QStringList touchedCodex = touched_.take(AgentSource::codex);
    AgentSessionReader* reader = reader_.get();
    AgentWorker* worker = worker_.get();
    worker->post([this, reader, worker, now, walkClaude, walkCodex, touchedClaude, touchedCodex] {
        Readings readings{reader->status(AgentSource::claude, now, walkClaude, touchedClaude),
                          reader->status(AgentSource::codex, now, walkCodex, touchedCodex)};
        worker->deliver(this, [this, readings] { applyReadings(readings); });
    });
}

void AgentSessions::applyReadings(const Readings& readings)
{
    refreshing_ = false;
    if (!started_) return;
    knownLog_.insert(AgentSource::claude, readings.claude.logPath.value_or(QString()));
    knownLog_.insert(AgentSource::codex, readings.codex.logPath.value_or(QString()));
    if (readings.claude.unfinished || readings.codex.unfinished) {
        // A log holds more than one turn's worth: read on in the next turn, and publish what the
        // whole says, not a part.
        refreshQueued_ = false;
        scheduleRefresh();
        return;
    }

    // The newer busy session; on a tie Claude Code, asked first, stays.
    std::optional<AgentStatus> candidate;
    for (const AgentSessionReader::Reading* reading : {&readings.claude, &readings.codex}) {
        const auto& status = reading->status;
        if (!status || status->state == AgentStatus::State::idle) continue;
        if (!candidate || status->lastActivity > candidate->lastActivity) candidate = status;
    }
    if (candidate != running_) publish(this, running_, std::move(candidate), &AgentSessions::runningChanged);

    std::optional<QDateTime> edge = readings.claude.nextEdge;
    if (readings.codex.nextEdge && (!edge || *readings.codex.nextEdge < *edge)) edge = readings.codex.nextEdge;
    scheduleEdge(edge);

    if (refreshQueued_) {
        refreshQueued_ = false;
        refreshRunning();
    }
}

void AgentSessions::scheduleEdge(const std::optional<QDateTime>& edge)
{
    if (!edge || poll_.isActive()) {
        edgeTask_.cancel();
        return;
    }
    const qint64 msecs = scheduler_.clock().wallNow().msecsTo(*edge);
    // One millisecond past the edge: the state rules compare strictly.
    const double delay = std::max<qint64>(msecs, 0) / 1000.0 + 0.001;
    edgeTask_ = scheduler_.after(delay, [this] {
        // A log growing too old is an edge as well: the next walk finds the one before it.
        refreshRunning();
    });
}

// ---- inotify -----------------------------------------------------------------------------------

bool AgentSessions::openWatch()
{
    if (home_.isEmpty()) return true;  // nothing to follow, nothing to poll
    watching_ = true;
    watch_->onEvents = [this](const QList<FileWatch::Event>& events) { readEvents(events); };
    for (AgentSource source : polledSources) watchSource(source);
    return watching_;  // false when a watch could not be added: the poll takes over
}

void AgentSessions::closeWatch()
{
    const int error = errno;
    watch_->clear();
    watching_ = false;
    watches_.clear();
    errno = error;
}

void AgentSessions::watchSource(AgentSource source)
{
    if (!watching_) return;
    const QString root = treeRoot(home_, source);
    if (QFileInfo(root).isDir()) {
        watchTree(source, root, 0);
        return;
    }
    // The tree is not there yet: watch the nearest folder above it that is, up to the home folder.
    QString folder = QFileInfo(root).path();
    while (true) {
        if (QFileInfo(folder).isDir()) {
            const int wd = watch_->add(folder, ancestorEvents, Option::onlyFolder);
            if (wd >= 0) {
                watches_.insert(wd, {source, folder, false});
            } else if (WatchPoll::isShortage(errno)) {
                watchError_ = errno;
                closeWatch();  // no instance, or no watch, to be had
            }
            return;
        }
        if (folder.size() <= home_.size()) return;
        folder = QFileInfo(folder).path();
    }
}

void AgentSessions::watchTree(AgentSource source, const QString& folder, int depth)
{
    if (!watching_ || depth > AgentLogTree::maxDepth) return;
    const int wd = watch_->add(folder, treeEvents, Option::onlyFolder | Option::noFollow);
    if (wd < 0) {
        if (WatchPoll::isShortage(errno)) {
            // Out of watches, or no instance: follow the folders by polling instead.
            watchError_ = errno;
            closeWatch();
        }
        return;
    }
    watches_.insert(wd, {source, folder, true});
    const QFileInfoList children =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::NoSort);
    for (const QFileInfo& child : children) watchTree(source, child.filePath(), depth + 1);
}

void AgentSessions::readEvents(const QList<FileWatch::Event>& events)
{
    bool changed = false;
    QList<AgentSource> rewatch;
    for (const FileWatch::Event& event : events) {
        if (!watching_) break;
        if (event.changes.testFlag(Change::overflow)) {
            walkAll();
            changed = true;
            continue;
        }
        const auto watched = watches_.constFind(event.watch);
        if (watched == watches_.constEnd()) continue;
        const Watched where = *watched;
        if (event.changes.testFlag(Change::ended)) {
            watches_.remove(event.watch);
            continue;
        }
        const QString& name = event.name;
        if (!where.insideTree) {
            if (!rewatch.contains(where.source)) rewatch << where.source;
            continue;
        }
        const bool isDir = event.changes.testFlag(Change::isFolder);
        // Files other than logs (an agent's temporary files, say) change nothing.
        if (!isDir && !name.isEmpty() && !name.endsWith(QLatin1String(".jsonl"))) continue;
        changed = true;
        const QString path = name.isEmpty() ? where.folder : where.folder + u'/' + name;
        const bool isModify = event.changes.testFlag(Change::modified) && !isDir;
        // An append to the log already known needs no walk, nor does one to another log: that
        // log alone is weighed against the known one. Anything else might bring a newer log.
        if (isModify && path != knownLog_.value(where.source) && !needsWalk_.value(where.source)) {
            QStringList& touched = touched_[where.source];
            if (!touched.contains(path)) touched << path;
            if (touched.size() > maxTouched) needsWalk_[where.source] = true;
        } else if (!isModify) {
            needsWalk_[where.source] = true;
        }
        if (isDir && (event.changes & arrivals)) watchTree(where.source, path, 1);
    }
    if (!rewatch.isEmpty() && watching_) {
        // An ancestor saw a folder arrive: the trees not yet watched are looked for again. Both
        // agents may share one ancestor, and so one watch.
        for (auto it = watches_.begin(); it != watches_.end();) {
            if (!it->insideTree) {
                watch_->remove(it.key());
                it = watches_.erase(it);
            } else {
                ++it;
            }
        }
        for (AgentSource source : polledSources) {
            const bool treeWatched = std::any_of(watches_.cbegin(), watches_.cend(), [&](const Watched& watched) {
                return watched.source == source && watched.insideTree;
            });
            if (treeWatched) continue;
            watchSource(source);
            needsWalk_[source] = true;
            changed = true;
        }
    }
    // The watch broke down: poll until it can be had again.
    if (!watching_ && started_) startPolling();
    if (changed) scheduleRefresh();
}
