#pragma once

#include "calendar/unported/AccessibleElement.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class Scheduler;

// Finds a Google Meet call in a tab of a Chromium-family browser, reads the call's state from
// the page and presses the page's buttons, through the browser's own scripting. Operations are
// asynchronous: the answer always arrives later, on the main thread, and failure is an answer
// (none, false, unreadable), never an error text. Browsers take such scripts on the other
// desktop system of our users only; here a Meet call is read from the browser's accessibility
// tree (MeetPage).
//
// The rules for what the browser answers (call links, the state the page reports, the probe and
// tab-list answers, the escaping of values put into a script, the menu walk that switches the
// browser's scripting setting on) are static and pure, so any backend shares them and tests
// read them directly.
class MeetController {
public:
    // The host of Meet call links.
    static const QString meetHost;

    // A browser the controller can ask, by its application identifier.
    struct Browser {
        QString bundleID;
        QString processName;  // informational

        bool operator==(const Browser&) const = default;
    };
    // The supported browsers, in the order `findCall` asks them.
    static const QList<Browser>& supported();

    // The tab that holds a call.
    struct CallTab {
        QString bundleID;  // the browser
        QString url;
        QString title;  // empty when the browser reported none

        bool operator==(const CallTab&) const = default;
    };

    // What the page tells about the call. Absent fields are unknown.
    struct State {
        std::optional<bool> micMuted;
        std::optional<bool> cameraOn;
        std::optional<bool> sharing;
        std::optional<std::int64_t> participants;
        std::optional<QString> title;  // the page title
        bool inCall = false;

        bool operator==(const State&) const = default;
    };

    // One look at a running call's tab.
    struct Probe {
        enum class Kind {
            state,       // the tab was found and its state read
            noTab,       // the browser answered and no tab holds the call
            unreadable,  // no answer, a script error, or an answer of another form
        };
        Kind kind = Kind::unreadable;
        State state;  // meaningful for `state` only

        static Probe of(State state) { return {Kind::state, std::move(state)}; }
        static Probe noTab() { return {Kind::noTab, {}}; }
        static Probe unreadable() { return {Kind::unreadable, {}}; }

        bool operator==(const Probe& other) const
        {
            return kind == other.kind && (kind != Kind::state || state == other.state);
        }
    };

    using TabDone = std::function<void(std::optional<CallTab>)>;
    using StateDone = std::function<void(std::optional<State>)>;
    using ProbeDone = std::function<void(Probe)>;
    using Done = std::function<void(bool)>;

    virtual ~MeetController() = default;

    // The first tab of a running supported browser whose link is a call link.
    virtual void findCall(TabDone done) = 0;
    // Whether the browser runs JavaScript sent to it by its scripting interface.
    virtual void isJSEnabled(const QString& bundleID, Done done) = 0;
    // Switches the browser's setting that lets its scripting interface run JavaScript on, and
    // answers whether it then runs. A setting already on is never switched.
    virtual void enableJS(const Browser& browser, Done done) = 0;
    // The state of the call's tab; none when the tab was not found or did not answer.
    virtual void readState(const QString& bundleID, const QString& callCode, StateDone done) = 0;
    virtual void probe(const QString& bundleID, const QString& callCode, ProbeDone done) = 0;
    virtual void toggleMic(const QString& bundleID, const QString& callCode, Done done) = 0;
    virtual void toggleCamera(const QString& bundleID, const QString& callCode, Done done) = 0;
    // `starting` true presents, false stops presenting.
    virtual void toggleShare(const QString& bundleID, const QString& callCode, bool starting, Done done) = 0;
    // True once the tab has left the call.
    virtual void leave(const QString& bundleID, const QString& callCode, Done done) = 0;

    // The call code of a Meet call link: the first path segment of an https link to exactly
    // the Meet host, when it is a meeting code ("abc-defg-hij"); none for any other link.
    static std::optional<QString> callCode(const QString& url);
    static bool isCallURL(const QString& url) { return callCode(url).has_value(); }

    // The state the page's state script reports, from its JSON object.
    static State stateFrom(const QJsonObject& object);
    // The state script's answer, JSON text; none when it is not a JSON object.
    static std::optional<State> stateFromAnswer(const QString& answer);
    // The probe script's answer ("N|", or "T|" and the state script's answer); none is no answer.
    static Probe probeFromAnswer(const std::optional<QString>& answer);
    // The first call tab of one browser's tab-list answer: lines of link, TAB, title.
    static std::optional<CallTab> callTabFromList(const QString& bundleID, const QString& answer);

    // One browser's tab-list answer; none when the browser did not answer.
    struct TabListAnswer {
        QString bundleID;
        std::optional<QString> answer;
    };
    // The call tab `findCall` settles on: the first browser, in the order given, with a call tab.
    static std::optional<CallTab> firstCall(const QList<TabListAnswer>& answers);

    // A value as it goes between the double quotes of a script's string literal: backslashes
    // doubled, then double quotes preceded by a backslash.
    static QString escapedForScript(const QString& value);

    // Walks the browser's menu bar to the "Allow JavaScript from Apple Events" item of its
    // "Developer" submenu and presses it, with the menus on the way, only when it is unticked:
    // a press flips the setting, and one that is on stays on. True when the item was pressed.
    static bool pressAllowJSMenuItem(const AccessibleElement& application);
};

// The controller where no browser can be scripted from outside: it finds no call, reads no
// state (unreadable) and presses nothing. It says so in the log once.
class UnavailableMeetController final : public MeetController {
public:
    explicit UnavailableMeetController(Scheduler& scheduler)
        : scheduler_(scheduler)
    {
    }

    void findCall(TabDone done) override;
    void isJSEnabled(const QString& bundleID, Done done) override;
    void enableJS(const Browser& browser, Done done) override;
    void readState(const QString& bundleID, const QString& callCode, StateDone done) override;
    void probe(const QString& bundleID, const QString& callCode, ProbeDone done) override;
    void toggleMic(const QString& bundleID, const QString& callCode, Done done) override;
    void toggleCamera(const QString& bundleID, const QString& callCode, Done done) override;
    void toggleShare(const QString& bundleID, const QString& callCode, bool starting, Done done) override;
    void leave(const QString& bundleID, const QString& callCode, Done done) override;

private:
    // Answers `done` with `value` on a later turn, after logging the first use.
    template <typename Value, typename Completion>
    void answerLater(Completion done, Value value);

    Scheduler& scheduler_;
    bool told_ = false;
};
