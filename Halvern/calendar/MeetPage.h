#pragma once

#include <QString>

#include <cstdint>
#include <optional>

struct AccessibleNode;

// A Google Meet call's own controls, read from the page in a browser window's accessibility
// tree: the microphone, camera, present, stop-presenting and leave buttons (found by the labels
// Meet gives them), what they say about the call, and the people count. Only the page is
// searched, never the browser's own controls. Pure; any thread.
struct MeetPage {
    // A button to press: where it is and the action that presses it.
    struct Control {
        QString ref;
        QString action;

        bool operator==(const Control&) const = default;
    };
    std::optional<Control> mic, camera, present, stopPresenting, leave;
    std::optional<bool> micMuted;
    std::optional<bool> cameraOn;
    bool sharing = false;
    std::optional<std::int64_t> participants;

    // The page shows a call: its leave button is there.
    bool inCall() const { return leave.has_value(); }

    static MeetPage from(const AccessibleNode& window);
    // The action that presses a button, of those it offers; none without one.
    static std::optional<QString> pressAction(const AccessibleNode& button);
    // The first run of decimal digits in `text` (at most 9), as a count.
    static std::optional<std::int64_t> firstCount(const QString& text);
};
