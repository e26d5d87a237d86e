#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include "platform/WindowProperties.h"
#include "platform/x11/XcbAtoms.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>
#include <initializer_list>
#include <optional>

class QSocketNotifier;

// A connection of our own to an X display, read on the event loop through a socket notifier.
// Watches that select events on the root window (raw input, selection owners) use one of these
// rather than Qt's connection, whose own selections on the root window must stay as Qt set them.
// Every event goes to one handler; a lost connection stops reading and is logged once.
class X11Connection final : public QObject {
    Q_OBJECT
public:
    struct Version {
        int major = 0;
        int minor = 0;
        bool atLeast(int wantedMajor, int wantedMinor) const
        {
            return major > wantedMajor || (major == wantedMajor && minor >= wantedMinor);
        }
    };
    struct Extension {
        // The version the server agreed to, at most the one asked for.
        Version version;
        std::uint8_t majorOpcode = 0;
        std::uint8_t firstEvent = 0;
    };

    // When the connection is made: at once, or by the first open(), so that a watch made at
    // start costs nothing before its first use.
    enum class Opening { now, onOpen };

    // Connects to `displayName`, or to $DISPLAY when it is empty.
    explicit X11Connection(const QByteArray& displayName = {}, Opening opening = Opening::now,
                           QObject* parent = nullptr);
    ~X11Connection() override;
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    // Connects, the first time it is called on a connection made to open later; whether the
    // connection is open.
    bool open();
    // Connected, and the connection has not failed since.
    bool isOpen() const;
    // Why the connection did not open or was lost; empty while it is open.
    QString error() const { return error_; }

    xcb_connection_t* get() const { return connection_; }
    xcb_window_t root() const { return root_; }
    // The number of the screen whose root() this is.
    int screenNumber() const { return screenNumber_; }

    // A reply (or an event) xcb allocated, freed with it.
    template <typename T>
    using Reply = std::unique_ptr<T, decltype(&std::free)>;
    // Takes `raw` over, dropping the error xcb put in `*error` quietly: most are another client's
    // window that vanished. The error is taken by its address, read once `raw` is had: arguments
    // are evaluated in no fixed order, and one read before the reply call set it would be lost.
    template <typename T>
    static Reply<T> reply(T* raw, xcb_generic_error_t** error = nullptr)
    {
        if (error) std::free(std::exchange(*error, nullptr));
        return Reply<T>(raw, &std::free);
    }

    // Receives every event read, in the server's order.
    void setEventHandler(std::function<void(const xcb_generic_event_t&)> handler)
    {
        eventHandler_ = std::move(handler);
    }
    // Runs after each batch of events read at once, for work done once per batch.
    void setBatchHandler(std::function<void()> handler) { batchHandler_ = std::move(handler); }
    // Runs once when the connection is lost.
    void setLostHandler(std::function<void()> handler) { lostHandler_ = std::move(handler); }

    // The atom of `name`, interned once and cached; XCB_ATOM_NONE when the server did not answer.
    xcb_atom_t atom(const QByteArray& name);
    // Interns all of `names` in one round trip, so later atom() calls find them.
    void intern(std::initializer_list<QByteArray> names);

    // A window property as read, limited to what was asked for.
    // A property's type, format and bytes, and whether the whole value fitted within the limit.
    struct Property : WindowProperties::Value {
        bool complete = false;
    };
    // Reads at most `maxBytes` of a property of any type, deleting it when `remove` is set;
    // nothing when the property is unset or the window is gone (the error is dropped quietly:
    // other clients' windows vanish at any time).
    std::optional<Property> readProperty(xcb_window_t window, xcb_atom_t property, std::uint32_t maxBytes,
                                         bool remove = false);

    // XInput 2 (version 2.4 asked for, the first with touchpad gestures) and XFixes (5.0 asked
    // for), negotiated when the connection opened; nothing when the server lacks them.
    const std::optional<Extension>& xinput() const { return xinput_; }
    const std::optional<Extension>& xfixes() const { return xfixes_; }

    // Selects XI2 raw events (a mask of XCB_INPUT_XI_EVENT_MASK_RAW_*) from all master devices
    // on the root window, replacing what this connection selected there before.
    bool selectRawEvents(std::uint32_t mask);
    // The XI2 event type of `event` when it is an XInput generic event, else nothing.
    std::optional<std::uint16_t> xinputEventType(const xcb_generic_event_t& event) const;
    // Whether `event` is the XFixes event `type` (offset from the extension's first event).
    bool isXFixesEvent(const xcb_generic_event_t& event, std::uint8_t type) const;

    // Sends what is buffered, and reads the events that replies waited for meanwhile.
    void flush();
    // Returns once the server has handled every request sent so far (one round trip), so that
    // other clients see their effects before anything they do next; then reads as flush() does.
    void sync();

private:
    void connectToDisplay();
    void negotiateExtensions();
    void readEvents();
    bool checkLost();

    QByteArray displayName_;
    bool tried_ = false;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    int screenNumber_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
    XcbAtoms atoms_;
    std::optional<Extension> xinput_;
    std::optional<Extension> xfixes_;
    std::function<void(const xcb_generic_event_t&)> eventHandler_;
    std::function<void()> batchHandler_;
    std::function<void()> lostHandler_;
    QString error_;
    bool reading_ = false;
    bool readQueued_ = false;
};
