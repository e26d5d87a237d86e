#pragma once

#include "calendar/unported/AccessibleElement.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class Clock;

// Reads and presses the controls of a running Zoom meeting through Zoom's application tree on
// the other desktop system, whose elements live on between looks: finds the meeting window,
// picks the microphone, camera, share, stop-share, end and participants buttons out of it by
// their descriptions, keeps what it found for 5 s, keeps Zoom's meeting controls on screen
// through Zoom's own menu item while they would hide, and presses the "Leave meeting" button of
// Zoom's confirmation. Synchronous, main thread only. This desktop's accessibility bus gives
// plain reads without a menu bar: the call monitor reads Zoom's buttons with ZoomControls.
//
// The tree comes from `application(pid)`, read afresh for every look. Where no backend can
// reach Zoom's tree (`unavailableTree()`), every look finds nothing: no controls, no meeting
// window, nothing pressed.
class ZoomAXController {
public:
    using ApplicationTree = std::function<AccessibleElement::Ptr(std::int64_t pid)>;

    // The controls of one accepted scan. `audio` is always there.
    struct Controls {
        AccessibleElement::Ptr audio;
        AccessibleElement::Ptr video;
        AccessibleElement::Ptr share;
        AccessibleElement::Ptr stopShare;
        AccessibleElement::Ptr end;
        AccessibleElement::Ptr participants;
        double scannedAt = 0;  // continuous clock

        bool operator==(const Controls&) const = default;
    };

    static constexpr double kCacheSeconds = 5;
    static constexpr double kRevealRetrySeconds = 10;
    static constexpr double kRebuildingSeconds = 6;

    ZoomAXController(const Clock& clock, ApplicationTree application);

    // The tree source where no application's accessibility tree can be read: says so in the log
    // the first time it is asked, and answers none.
    static ApplicationTree unavailableTree();

    // A new pid drops the cache and the reveal attempt's time; the same pid keeps both.
    void attach(std::int64_t pid);
    // Switches Zoom's menu item back when this controller switched it on, then forgets Zoom.
    void detach();
    std::optional<std::int64_t> pid() const { return pid_; }

    // The meeting's controls, from the cache or a new scan; none unless a window holds the
    // microphone button together with an end or stop-share button.
    std::optional<Controls> inCallControls();
    // A window titled as a meeting or as Zoom's share toolbar exists.
    bool meetingWindowExists() const;
    // Ticks Zoom's "always show meeting controls" item; true only when it pressed it now. Tried
    // at most once every 10 s.
    bool revealControls();
    // Unticks that item when this controller ticked it.
    void restoreRevealedControls();
    // After a share or leave action: the cache goes, and for 6 s missing controls mean Zoom is
    // rebuilding its window, not that the call ended.
    void markRebuilding();
    bool isRebuilding() const;
    // Presses the first "Leave meeting" button of any Zoom window; true when the press went.
    bool pressEndConfirmation();

    bool didReveal() const { return didReveal_; }

    // An element's description; none when it has none or is gone.
    static std::optional<QString> description(const AccessibleElement::Ptr& element);

private:
    std::optional<Controls> scan() const;
    // Breadth first from `root` over at most about `cap` elements; hands every described button
    // to `take`, which answers false to stop the walk.
    static void sweepButtons(const AccessibleElement& root, int cap,
                             const std::function<bool(const AccessibleElement::Ptr&, const QString&)>& take);
    AccessibleElement::Ptr applicationElement() const;
    std::vector<AccessibleElement::Ptr> windows() const;
    AccessibleElement::Ptr alwaysShowControlsItem() const;

    const Clock& clock_;
    ApplicationTree application_;
    std::optional<std::int64_t> pid_;
    std::optional<Controls> cached_;
    bool didReveal_ = false;
    std::optional<double> lastRevealAttempt_;
    std::optional<double> rebuildingUntil_;
};
