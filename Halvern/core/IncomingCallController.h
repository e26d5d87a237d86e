#pragma once

#include "core/IncomingCall.h"
#include "core/IslandStage.h"

#include <QObject>

#include <optional>

// The ringing call the island's incoming-call card shows: a preview rings it and opens the
// card, the card's buttons put it away.
class IncomingCallController final : public QObject {
    Q_OBJECT
public:
    explicit IncomingCallController(IslandStage& island, QObject* parent = nullptr);

    // Opens the island pinned on the incoming-call card; a locked screen keeps the call shut.
    void show(const QString& name, const QString& source);
    // The ringing card's buttons: the call is gone (nothing is answered or rejected).
    void clear();
    const std::optional<IncomingCall>& call() const { return call_; }

signals:
    void callChanged();

private:
    IslandStage& island_;
    std::optional<IncomingCall> call_;
};
