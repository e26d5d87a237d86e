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
// drag-and-drop source takes when a drag starts. A new owner after a press is a drag, unless the
// owner is a window of this app (the tray's items carried out of the island).
//
// While a drag runs, a drop target of the monitor's own lies over the watched zone: an input-only
// window above the others, cut away where the island's window takes the drag. The drag's source
// tells it where the pointer is as the drag comes in, moves and leaves, whatever moved the
// pointer (a device sends raw motion, a warp of another program none). Its types, and then its
// text/uri-list, say whether it carries files: asked for as the drag starts, and asked again at
// the time of its position over the target where the source answers only the drop target it is
// over (Qt). A drag found to carry no files takes the target away. The target takes no drop but
// one held still where the island has grown since (a source looks for another target only as
// the pointer moves): told then that its drop is taken, the source drops there, and the files
// read as the drag was found to carry them go to the island.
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
    void setFileDragArea(const QRect& zone, const QRegion& island) override;

    // The connection opened and has not been lost since.
    bool isConnected() const { return connection_.isOpen(); }
    // The drop target over the watched area; none while it is not on the screen.
    xcb_window_t dropTarget() const { return targetShown_ ? target_ : xcb_window_t{XCB_WINDOW_NONE}; }

private:
    // What the drag started since the last press carries, as far as it is known.
    enum class Drag { none, detecting, noFiles, files };

    void handle(const xcb_generic_event_t& event);
    void handleRawButton(const xcb_generic_event_t& event, bool press);
    void handleOwnerChange(xcb_window_t owner);
    void handleSelectionNotify(const xcb_selection_notify_event_t& event);
    // The drag's messages to the target: it comes in with its types, moves with its position and
    // time, leaves, and may be let go there.
    void handleClientMessage(const xcb_client_message_event_t& event);
    // A status (flags: 1 the drop is taken, 2 every move wanted) or a finish (1: taken); a drop
    // that is taken is taken as a copy.
    void answerDragSource(xcb_window_t source, const QByteArray& message, std::uint32_t flags);
    void showTarget(bool show);
    // Whether the island now lies where the drag of files was last over the target; tells the
    // drag's source when that changes while its button is held.
    bool heldOverIsland() const;
    void answerHeldDrag();
    void handleLost();

    // Reads the drag's types from its source window, else asks the source for its files.
    void detectFiles();
    // Continues once the drag's types are known.
    void checkTypes(const QList<xcb_atom_t>& types);
    // Asks for the files at the time of the drag's last position over the target, unless a
    // question is out or that time was asked and turned away.
    void askAtPosition();
    void requestConversion(xcb_atom_t target, xcb_timestamp_t time);
    // The drag carries files (or not): reports where it is, or forgets it.
    void decide(bool files);
    void resetDrag();
    bool isOwnWindow(xcb_window_t window) const;
    std::optional<QPointF> pointerPosition();
    QPointF logical(QPoint devicePosition) const;

    X11Connection connection_;
    bool seesPresses_ = false;
    bool seesFileDrags_ = false;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    xcb_atom_t xdndSelection_ = XCB_ATOM_NONE;
    XdndMessageTypes xdndMessageTypes_;
    // The ids of this app's windows on Qt's connection to the display: one client's ids share
    // the bits above its mask. None where Qt does not run on X11.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> ownIds_;  // base, mask

    // Owners the XdndSelection has had, and how many it had at the last press.
    quint64 ownerChanges_ = 0;
    quint64 ownerChangesAtPress_ = 0;
    bool buttonHeld_ = false;
    Drag drag_ = Drag::none;
    xcb_window_t dragSource_ = XCB_WINDOW_NONE;
    // The target the drag's source was asked to convert its selection to, awaiting its answer.
    std::optional<xcb_atom_t> pendingTarget_;
    // The time of the drag's last position over the drop target, and the last time it was asked
    // for its files at.
    std::optional<xcb_timestamp_t> positionTime_;
    std::optional<xcb_timestamp_t> askedAt_;
    // Where drags are watched (logical pixels), and the drop target put there while one runs.
    QRect zone_;
    QRegion island_;
    xcb_window_t target_ = XCB_WINDOW_NONE;
    bool targetShown_ = false;
    // The source of the drag over the target and where it last was there (logical pixels), until
    // it leaves or drops; whether it was told the island takes its drop there.
    xcb_window_t heldSource_ = XCB_WINDOW_NONE;
    std::optional<QPointF> heldAt_;
    bool takesDrop_ = false;
    // What the drag carries, once it is found to carry files (until the next drag, or its drop).
    QList<QUrl> files_;
};
