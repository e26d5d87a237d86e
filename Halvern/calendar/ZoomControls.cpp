#include "calendar/ZoomControls.h"

#include "platform/AccessibleApps.h"

#include <deque>
#include <functional>

namespace {

using Button = ZoomControls::Button;

std::optional<Button> ZoomControls::*slotFor(const QString& description)
{
    const std::optional<ZoomControls::Slot> slot = ZoomControls::slotNamed(description);
    if (!slot) return nullptr;
    switch (*slot) {
    case ZoomControls::Slot::audio: return &ZoomControls::audio;
    case ZoomControls::Slot::video: return &ZoomControls::video;
    case ZoomControls::Slot::share: return &ZoomControls::share;
    case ZoomControls::Slot::stopShare: return &ZoomControls::stopShare;
    case ZoomControls::Slot::end: return &ZoomControls::end;
    case ZoomControls::Slot::participants: return &ZoomControls::participants;
    }
    return nullptr;
}

bool hasEndOrStopShare(const ZoomControls& controls) { return controls.end || controls.stopShare; }

// The action that presses an element: the toolkit's press or toggle, else its first action.
std::optional<QString> pressAction(const QStringList& actions)
{
    for (const char* name : {"Press", "press", "Toggle", "toggle", "click", "doDefault", "activate"}) {
        if (actions.contains(QLatin1String(name))) return QString::fromLatin1(name);
    }
    return actions.isEmpty() ? std::nullopt : std::optional(actions.constFirst());
}

// A button of any kind (push, toggle or check) that has a name: its name is its description.
bool isDescribedButton(const AccessibleNode& node)
{
    using Role = AccessibleNode::Role;
    const bool button = node.role == Role::pushButton || node.role == Role::toggleButton || node.role == Role::checkBox;
    return button && !node.name.isEmpty();
}

// Breadth first below `root` over at most about `cap` elements; hands every described button to
// `take`, which answers false to stop the sweep. The cap is looked at before an element's
// children are read, so the last element read may take the count past it; the root itself is
// not counted.
void sweepButtons(const AccessibleNode& root, int cap, const std::function<bool(const AccessibleNode&)>& take)
{
    std::deque<const AccessibleNode*> queue;
    int visited = 0;
    for (const std::vector<AccessibleNode>* children = &root.children;;) {
        for (const AccessibleNode& child : *children) {
            ++visited;
            if (isDescribedButton(child) && !take(child)) return;
            queue.push_back(&child);
        }
        if (queue.empty() || visited >= cap) return;
        children = &queue.front()->children;
        queue.pop_front();
    }
}

Button buttonOf(const AccessibleNode& node) { return {node.name, node.ref, pressAction(node.actions)}; }

}  // namespace

std::optional<ZoomControls::Slot> ZoomControls::slotNamed(const QString& description)
{
    if (description == u"Mute my audio" || description == u"Unmute my audio") return Slot::audio;
    if (description == u"Start video" || description == u"Stop video") return Slot::video;
    if (description == u"Share") return Slot::share;
    if (description == u"Stop share") return Slot::stopShare;
    if (description == u"End") return Slot::end;
    if (description.startsWith(u"Open participants panel")) return Slot::participants;
    return std::nullopt;
}

bool ZoomControls::isSweptWindow(const QString& title)
{
    return title.isEmpty() || title.contains(u"Meeting") || title.toLower().contains(u"zoom share");
}

std::vector<const AccessibleNode*> ZoomControls::windowsOf(const AccessibleNode& read, bool holdsWindows)
{
    if (!holdsWindows) return {&read};
    std::vector<const AccessibleNode*> windows;
    windows.reserve(read.children.size());
    for (const AccessibleNode& window : read.children) windows.push_back(&window);
    return windows;
}

std::optional<ZoomControls> ZoomControls::inCall(const std::vector<const AccessibleNode*>& windows)
{
    ZoomControls found;
    const auto complete = [&found] {
        return found.audio && found.video && found.share && found.participants && hasEndOrStopShare(found);
    };
    for (const AccessibleNode* window : windows) {
        if (!ZoomControls::isSweptWindow(window->name)) continue;
        sweepButtons(*window, kWindowSweepCap, [&](const AccessibleNode& button) {
            if (const auto slot = slotFor(button.name); slot && !(found.*slot)) found.*slot = buttonOf(button);
            return !complete();
        });
        if (found.audio && hasEndOrStopShare(found)) break;
    }
    if (!found.audio || !hasEndOrStopShare(found)) return std::nullopt;
    return found;
}

std::optional<ZoomControls::Button> ZoomControls::endConfirmation(const std::vector<const AccessibleNode*>& windows)
{
    for (const AccessibleNode* window : windows) {
        std::optional<Button> leave;
        sweepButtons(*window, kConfirmationSweepCap, [&leave](const AccessibleNode& button) {
            if (button.name == u"Leave meeting") leave = buttonOf(button);
            return !leave;
        });
        if (leave) return leave;
    }
    return std::nullopt;
}
