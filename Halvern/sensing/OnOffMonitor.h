#pragma once

#include <QObject>

#include <functional>

class OnOffSource;

// Reports every change of a desktop state that is on or off. The state is always read from the
// source; a report of the source only prompts a re-read, so several reports of one change give
// one call. The state at start is read silently. Without a source, or where the state cannot be
// followed, a running monitor reports nothing.
class OnOffMonitor : public QObject {
    Q_OBJECT

public:
    explicit OnOffMonitor(OnOffSource* source, QObject* parent = nullptr);

    // Nothing while running.
    void start();
    void stop();
    bool isRunning() const { return running_; }
    // The last state seen; kept while stopped.
    bool state() const { return state_; }

signals:
    // The new state, on every change.
    void switched(bool on);

private:
    void reread();

    OnOffSource* source_;
    bool running_ = false;
    bool state_ = false;
};
