#pragma once

#include "shell/peek/PeekActivityView.h"

#include <QWidget>

class FlankLedger;
class MediaRemoteService;
class Scheduler;

// The now-playing accessory: the artwork left of the notch, the level bars right of it,
// resting while the track is paused. Both follow what plays.
class CompactMediaIslandView final : public QWidget {
    Q_OBJECT
public:
    CompactMediaIslandView(const MediaRemoteService& media, Scheduler& scheduler, FlankLedger& flanks,
                           double notchGapWidth, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* flanks_;
};

// The media peek's sides: the cover of the track that came (fetched when it has none yet) left
// of the notch, and the level bars, dancing while it plays, right of it.
PeekSides mediaPeekSides(MediaRemoteService& media, Scheduler& scheduler);
