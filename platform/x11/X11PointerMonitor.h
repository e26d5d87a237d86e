#pragma once

#include "platform/PointerMonitor.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/XdndMessage.h"

#include <QByteArray>

#include <memory>
#include <optional>

// Presses and file drags on an X11 display, seen through a connection of the monitor's own:
// XI2 raw button events on the root window (raw events reach every client that asks, whoever
// has the pointer grabbed), and XFixes reports of new owners of the XdndSelection, which every
// drag-and-drop source takes when a drag starts. A new owner after a press is a drag; its types,
// and then its text/uri-list, say whether it carries files. A source that turns the question
// away (Qt answers only the drop target its drag is over) meets a drop target of the monitor's
// own as the drag moves on: a window over the screen that takes no drop, there only until the
// drag's types and files are known. Raw motion is selected only while a drag of files runs.
class X11PointerMonitor final : public PointerMonitor {
    Q_OBJECT
public:
    // Connects to `displayName` ($DISPLAY when empty) when it starts. Check isConnected() before
    // use; what is off is logged once.
    explicit X11PointerMonitor(const QByteArray& displayName = {}, QObject* parent = nullptr);
    ~X11PointerMonitor() override;

    void start() override;
    bool seesPresses() const override { return seesPresses_; }
    bool seesFileDrags() const override { return seesFileDrags_; }

    // The connection opened and has not been lost since.
    bool isConnected() const { return connection_.isOpen(); }
    // Raw motion events received so far: none while no file drag runs.
    quint64 rawMotionEventCount() const { return rawMotionEvents_; }
    // The window the monitor puts in a drag's way while the drag's source will not answer it;
    // none while it is not on the screen.
    xcb_window_t dropProbe() const { return probeShown_ ? probe_ : xcb_window_t{XCB_WINDOW_NONE}; }

private:
    // What the drag started since the last press carries, as far as it is known.
    enum class Drag { none, detecting, noFiles, files };

    void handle(const xcb_generic_event_t& event);
    void handleRawButton(const xcb_generic_event_t& event, bool press);
    void handleOwnerChange(xcb_window_t owner);
    void handleRawMotion();
    void handleSelectionNotify(const xcb_selection_notify_event_t& event);
    // The drag's messages to the probe: it enters with its types, moves with its time.
    void handleClientMessage(const xcb_client_message_event_t& event);
    void answerDragSource(xcb_window_t source, const QByteArray& message, std::uint32_t flags);
    void showProbe(bool show);
    void handleBatchEnd();
    void handleLost();

    // Reads the drag's types from its source window, else asks the source for its files.
    void detectFiles();
    // Continues once the drag's types are known.
    void checkTypes(const QList<xcb_atom_t>& types);
    void requestConversion(xcb_atom_t target, xcb_timestamp_t time);
    // The drag carries files (or not): reports it and follows the pointer, or forgets it.
    void decide(bool files);
    void resetDrag();
    void followMotion(bool follow);
    std::optional<QPointF> pointerPosition();

    X11Connection connection_;
    bool seesPresses_ = false;
    bool seesFileDrags_ = false;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    xcb_atom_t xdndSelection_ = XCB_ATOM_NONE;
    XdndMessageTypes xdndMessageTypes_;

    // Owners the XdndSelection has had, and how many it had at the last press.
    quint64 ownerChanges_ = 0;
    quint64 ownerChangesAtPress_ = 0;
    bool buttonHeld_ = false;
    Drag drag_ = Drag::none;
    xcb_window_t dragSource_ = XCB_WINDOW_NONE;
    // The target the drag's source was asked to convert its selection to, awaiting its answer.
    std::optional<xcb_atom_t> pendingTarget_;
    // A drop target over the whole screen that takes no drop (an input-only window above the
    // others), put in the drag's way while its source turns questions away.
    xcb_window_t probe_ = XCB_WINDOW_NONE;
    bool probeShown_ = false;
    bool followingMotion_ = false;
    bool motionInBatch_ = false;
    quint64 rawMotionEvents_ = 0;
};
