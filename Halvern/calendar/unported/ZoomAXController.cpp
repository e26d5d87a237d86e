#include "calendar/unported/ZoomAXController.h"

#include "calendar/CallsLog.h"
#include "calendar/ZoomControls.h"
#include "foundation/Clock.h"

#include <deque>
#include <memory>

namespace {

// The slot a button's description fills, as this desktop's controls fill theirs.
AccessibleElement::Ptr ZoomAXController::Controls::*slotFor(const QString& description)
{
    using Controls = ZoomAXController::Controls;
    using Slot = ZoomControls::Slot;
    const std::optional<Slot> slot = ZoomControls::slotNamed(description);
    if (!slot) return nullptr;
    switch (*slot) {
    case Slot::audio: return &Controls::audio;
    case Slot::video: return &Controls::video;
    case Slot::share: return &Controls::share;
    case Slot::stopShare: return &Controls::stopShare;
    case Slot::end: return &Controls::end;
    case Slot::participants: return &Controls::participants;
    }
    return nullptr;
}

bool hasEndOrStopShare(const ZoomAXController::Controls& controls) { return controls.end || controls.stopShare; }

}  // namespace

ZoomAXController::ZoomAXController(const Clock& clock, ApplicationTree application)
    : clock_(clock)
    , application_(std::move(application))
{
}

ZoomAXController::ApplicationTree ZoomAXController::unavailableTree()
{
    auto told = std::make_shared<bool>(false);
    return [told](std::int64_t) -> AccessibleElement::Ptr {
        if (!*told) {
            *told = true;
            qCInfo(lcCalls) << "Zoom's accessibility tree cannot be read on this system; its meeting controls are"
                               " not read or pressed through it";
        }
        return nullptr;
    };
}

void ZoomAXController::attach(std::int64_t pid)
{
    if (pid_ == pid) return;
    pid_ = pid;
    cached_.reset();
    lastRevealAttempt_.reset();
}

void ZoomAXController::detach()
{
    restoreRevealedControls();
    pid_.reset();
    cached_.reset();
}

std::optional<QString> ZoomAXController::description(const AccessibleElement::Ptr& element)
{
    return element ? element->readDescription() : std::nullopt;
}

AccessibleElement::Ptr ZoomAXController::applicationElement() const
{
    return pid_ && application_ ? application_(*pid_) : nullptr;
}

std::vector<AccessibleElement::Ptr> ZoomAXController::windows() const
{
    const AccessibleElement::Ptr application = applicationElement();
    return application ? application->readWindows() : std::vector<AccessibleElement::Ptr>{};
}

void ZoomAXController::sweepButtons(const AccessibleElement& root, int cap,
                                    const std::function<bool(const AccessibleElement::Ptr&, const QString&)>& take)
{
    // The cap is looked at before an element's children are read, so the last element read may
    // take the count past it; the root itself is not counted.
    std::deque<AccessibleElement::Ptr> queue;
    int visited = 0;
    for (std::vector<AccessibleElement::Ptr> children = root.readChildren();;) {
        for (const AccessibleElement::Ptr& child : children) {
            if (!child) continue;
            ++visited;
            if (child->readRole() == QStringLiteral("AXButton")) {
                if (const std::optional<QString> description = child->readDescription()) {
                    if (!take(child, *description)) return;
                }
            }
            queue.push_back(child);
        }
        if (queue.empty() || visited >= cap) return;
        children = queue.front()->readChildren();
        queue.pop_front();
    }
}

std::optional<ZoomAXController::Controls> ZoomAXController::scan() const
{
    Controls found;  // shared by every window: the first element found for a slot keeps it
    const auto complete = [&found] {
        return found.audio && found.video && found.share && found.participants && hasEndOrStopShare(found);
    };
    for (const AccessibleElement::Ptr& window : windows()) {
        if (!window || !ZoomControls::isSweptWindow(window->readTitle().value_or(QString()))) continue;
        sweepButtons(*window, ZoomControls::kWindowSweepCap,
                     [&](const AccessibleElement::Ptr& button, const QString& description) {
                         if (const auto slot = slotFor(description); slot && !(found.*slot)) found.*slot = button;
                         return !complete();
                     });
        if (found.audio && hasEndOrStopShare(found)) break;
    }
    if (!found.audio) return std::nullopt;
    found.scannedAt = clock_.continuous();
    return found;
}

std::optional<ZoomAXController::Controls> ZoomAXController::inCallControls()
{
    const bool cacheAnswers = cached_ && (description(cached_->end) || description(cached_->stopShare));
    if (cacheAnswers) {
        if (clock_.continuous() - cached_->scannedAt < kCacheSeconds) return cached_;
        // A rescan that misses the meeting buttons (the window is being rebuilt) keeps the
        // controls that still answer; the next call scans again.
        if (std::optional<Controls> fresh = scan(); fresh && hasEndOrStopShare(*fresh)) cached_ = fresh;
        return cached_;
    }
    std::optional<Controls> fresh = scan();
    // Microphone and camera alone are a preview or waiting room, not a call.
    if (!fresh || !hasEndOrStopShare(*fresh)) {
        cached_.reset();
        return std::nullopt;
    }
    cached_ = fresh;
    return cached_;
}

bool ZoomAXController::meetingWindowExists() const
{
    for (const AccessibleElement::Ptr& window : windows()) {
        const QString title = window ? window->readTitle().value_or(QString()) : QString();
        if (title.contains(u"Zoom Meeting") || title.contains(u"zoom share")) return true;
    }
    return false;
}

AccessibleElement::Ptr ZoomAXController::alwaysShowControlsItem() const
{
    const AccessibleElement::Ptr application = applicationElement();
    const AccessibleElement::Ptr menuBar = application ? application->readMenuBar() : nullptr;
    if (!menuBar) return nullptr;
    for (const AccessibleElement::Ptr& barItem : menuBar->readChildren()) {
        for (const AccessibleElement::Ptr& menu :
             barItem ? barItem->readChildren() : std::vector<AccessibleElement::Ptr>{}) {
            for (const AccessibleElement::Ptr& item :
                 menu ? menu->readChildren() : std::vector<AccessibleElement::Ptr>{}) {
                if (!item) continue;
                // The item's key equivalent is a backslash in every language; its title is the
                // fallback for a Zoom that has none.
                if (item->readMenuItemCmdChar() == QStringLiteral("\\")) return item;
                const std::optional<QString> title = item->readTitle();
                if (title && title->contains(u"always show meeting controls", Qt::CaseInsensitive)) return item;
            }
        }
    }
    return nullptr;
}

bool ZoomAXController::revealControls()
{
    const double now = clock_.continuous();
    if (lastRevealAttempt_ && now - *lastRevealAttempt_ < kRevealRetrySeconds) return false;
    lastRevealAttempt_ = now;
    const AccessibleElement::Ptr item = alwaysShowControlsItem();
    // A ticked item is the user's own choice: left alone, and not switched back later.
    if (!item || item->isTicked()) return false;
    if (!item->press()) return false;
    didReveal_ = true;
    return true;
}

void ZoomAXController::restoreRevealedControls()
{
    if (!didReveal_) return;
    if (const AccessibleElement::Ptr item = alwaysShowControlsItem(); item && item->isTicked()) item->press();
    didReveal_ = false;
}

void ZoomAXController::markRebuilding()
{
    cached_.reset();
    rebuildingUntil_ = clock_.continuous() + kRebuildingSeconds;
}

bool ZoomAXController::isRebuilding() const { return rebuildingUntil_ && clock_.continuous() < *rebuildingUntil_; }

bool ZoomAXController::pressEndConfirmation()
{
    for (const AccessibleElement::Ptr& window : windows()) {
        if (!window) continue;
        AccessibleElement::Ptr leave;
        sweepButtons(*window, ZoomControls::kConfirmationSweepCap,
                     [&leave](const AccessibleElement::Ptr& button, const QString& description) {
                         if (description == u"Leave meeting") leave = button;
                         return !leave;
                     });
        if (leave) return leave->press();
    }
    return false;
}
