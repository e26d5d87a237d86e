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

// Where a Meet call runs among a browser window's tabs, as its accessibility tree shows them: the
// call is known by its tab's address (Meet's host and a meeting code), never by a title, and
// followed by the tab's identity while other tabs are in front.
struct MeetTab {
    QString key;       // the tab's identity on the bus
    QString callCode;  // the meeting code of its address
    QString title;     // the tab's name

    bool operator==(const MeetTab&) const = default;

    // The tab in front when its page's address is a Meet call; none for any other page.
    static std::optional<MeetTab> inFront(const AccessibleNode& window);
    enum class Place { gone, behind, inFront };
    // Where the tab `key` is in the window's tab strip: gone with the strip showing no such tab.
    static Place place(const AccessibleNode& window, const QString& key);
};
