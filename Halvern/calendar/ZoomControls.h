#pragma once

#include <QString>

#include <optional>
#include <vector>

struct AccessibleNode;

// Zoom's meeting controls as its windows show them on the accessibility bus: the microphone,
// camera, share, stop-share, end and participants buttons, picked out of the meeting windows by
// their names (compared exactly), and the "Leave meeting" button of the confirmation Zoom shows
// after End. Each button is pressed through the bus by its reference and action. Pure; any
// thread.
struct ZoomControls {
    // One of Zoom's buttons as read: what it says, and where and how it is pressed (no action:
    // it offers none).
    struct Button {
        QString description;
        QString ref;
        std::optional<QString> action;

        bool operator==(const Button&) const = default;
    };

    std::optional<Button> audio;  // always there in a call
    std::optional<Button> video;
    std::optional<Button> share;
    std::optional<Button> stopShare;
    std::optional<Button> end;
    std::optional<Button> participants;

    bool operator==(const ZoomControls&) const = default;

    // The slot a button fills by its description, compared exactly; none for any other.
    enum class Slot { audio, video, share, stopShare, end, participants };
    static std::optional<Slot> slotNamed(const QString& description);
    // Whether a window so titled is swept for the controls: an untitled one, or one titled as a
    // meeting or as Zoom's share toolbar.
    static bool isSweptWindow(const QString& title);

    // The most elements one sweep of a meeting window, and of a window searched for the
    // confirmation, reads.
    static constexpr int kWindowSweepCap = 4000;
    static constexpr int kConfirmationSweepCap = 400;

    // The windows of a read: the read window itself, or with `holdsWindows` the windows the read
    // element holds.
    static std::vector<const AccessibleNode*> windowsOf(const AccessibleNode& read, bool holdsWindows = false);
    // The meeting's controls in `windows`. The windows swept are the untitled ones and those
    // titled as a meeting or as Zoom's share toolbar; they share the slots, the first button
    // found for a slot keeping it, and the sweep ends at a window that completes the call. None
    // unless the microphone is there with an end or stop-share button: microphone and camera
    // alone are a preview or waiting room, not a call.
    static std::optional<ZoomControls> inCall(const std::vector<const AccessibleNode*>& windows);
    // The first "Leave meeting" button of any window; none without one.
    static std::optional<Button> endConfirmation(const std::vector<const AccessibleNode*>& windows);
    // The description of a button that is there.
    static std::optional<QString> description(const std::optional<Button>& button)
    {
        return button ? std::optional(button->description) : std::nullopt;
    }
};
