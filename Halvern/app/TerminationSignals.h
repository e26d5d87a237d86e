#pragma once

#include <QObject>

class QSocketNotifier;

// Ends the app through its normal quit path when the session asks it to (SIGTERM at logout,
// SIGHUP, Ctrl-C), so that such an end counts as a clean exit, not a crash. One at a time.
class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

private:
    QSocketNotifier* notifier_ = nullptr;
};
