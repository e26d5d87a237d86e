#pragma once

#include "platform/PointerMonitor.h"
#include "platform/x11/X11Connection.h"

#include <QByteArray>

#include <memory>
#include <optional>

// Presses and file drags on an X11 display, seen through a connection of the monitor's own:
// XI2 raw button events on the root window (raw events reach every client that asks, whoever
// has the pointer grabbed), and XFixes reports of new owners of the XdndSelection, which every
// drag-and-drop source takes when a drag starts. A new owner after a press is a drag; its types,
// and then its text/uri-list, say whether it carries files. A source that turns the question
// away is asked again as the drag moves. Raw motion is selected only while such a drag runs.
class X11PointerMonitor final : public PointerMonitor {
    Q_OBJECT
public:
    // Connects to `displayName` ($DISPLAY when empty). Check isConnected() before use; what is
    // off is logged once.
    explicit X11PointerMonitor(const QByteArray& displayName = {}, QObject* parent = nullptr);
    ~X11PointerMonitor() override;

    bool seesPresses() const override { return seesPresses_; }
    bool seesFileDrags() const override { return seesFileDrags_; }

    // The connection opened and has not been lost since.
    bool isConnected() const { return connection_.isOpen(); }
    // Raw motion events received so far: none while no file drag runs.
    quint64 rawMotionEventCount() const { return rawMotionEvents_; }

private:
    // What the drag started since the last press carries, as far as it is known.
    enum class Drag { none, detecting, noFiles, files };

    void handle(const xcb_generic_event_t& event);
    void handleRawButton(const xcb_generic_event_t& event, bool press);
    void handleOwnerChange(xcb_window_t owner);
    void handleRawMotion();
    void handleSelectionNotify(const xcb_selection_notify_event_t& event);
    void handleBatchEnd();
    void handleLost();

    // Reads the drag's types from its source window, else asks the source for its files.
    void detectFiles();
    // Continues once the drag's types are known.
    void checkTypes(const QList<xcb_atom_t>& types);
    void requestConversion(xcb_atom_t target);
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

    // Owners the XdndSelection has had, and how many it had at the last press.
    quint64 ownerChanges_ = 0;
    quint64 ownerChangesAtPress_ = 0;
    bool buttonHeld_ = false;
    Drag drag_ = Drag::none;
    xcb_window_t dragSource_ = XCB_WINDOW_NONE;
    // The target the drag's source was asked to convert its selection to, awaiting its answer.
    std::optional<xcb_atom_t> pendingTarget_;
    bool followingMotion_ = false;
    bool motionInBatch_ = false;
    quint64 rawMotionEvents_ = 0;
};
