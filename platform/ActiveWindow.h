#pragma once

#include <QObject>
#include <QSizeF>
#include <QString>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

// Who a window says it belongs to: the two parts of its WM_CLASS and its process (0 when the
// window does not say).
struct WindowIdentity {
    QString wmClass;
    QString wmInstance;
    qint32 processID = 0;
    friend bool operator==(const WindowIdentity&, const WindowIdentity&) = default;
};

// The window in front of the desktop, followed through the window system's reports rather than
// polled: which app it belongs to, its title, and whether the front app covers a screen.
// Nothing runs while nothing changes.
class ActiveWindow : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ActiveWindow() override = default;

    // Whether the window in front can be known at all; an unavailable layer reports nothing.
    virtual bool isAvailable() const = 0;
    // The identity of the window in front; none when no window is active.
    virtual std::optional<WindowIdentity> identity() const = 0;
    // The untrimmed title of the window in front; none when it has none.
    virtual std::optional<QString> title() const = 0;
    // The window system's id of the window in front; none when no window is active or the
    // layer cannot name it.
    virtual std::optional<std::uint32_t> windowID() const { return std::nullopt; }
    // Whether a window of the app in front (another process than this one) covers a whole
    // screen. Asks the window system each time; call it only when the answer is needed.
    virtual bool frontWindowCoversAScreen() = 0;
    // Whether the window in front (another process's) has asked its window manager for full
    // screen, and has it: a window that merely fills the screen, a lone tiled one among them,
    // does not count. Asks the window system each time; none where it cannot be known.
    virtual bool frontWindowIsFullScreen() { return false; }

    // Whether a window of size `window` fills a screen of size `screen`: its width and height
    // each within 3 logical pixels of the screen's, the sizes given in pixels of `pixelRatio`
    // to the logical one.
    static bool fillsScreen(QSizeF window, QSizeF screen, double pixelRatio = 1.0)
    {
        constexpr double kTolerance = 3.0;
        return std::abs(window.width() - screen.width()) < kTolerance * pixelRatio &&
               std::abs(window.height() - screen.height()) < kTolerance * pixelRatio;
    }

    // In a Wayland session where KWin runs, its scripting reports (it knows every window);
    // else onX11().
    static std::unique_ptr<ActiveWindow> create();
    // The X11 layer on a connection of its own (in a Wayland session XWayland's, which knows
    // only its own clients' windows), or an unavailable one without an X display (logged once).
    static std::unique_ptr<ActiveWindow> onX11();

signals:
    // Another window came to the front, or the one in front changed its identity.
    void activeWindowChanged();
    // The title of the window in front changed.
    void titleChanged();
    // Something that may change frontWindowCoversAScreen() happened: another window in front,
    // or its state, geometry or frame changed, or the screens did.
    void coverageMayHaveChanged();
    // The desktop switched to another workspace.
    void currentDesktopChanged();
};

// What a layer heard of the window in front since it last told its listeners: changes that come
// together (another window and its title, its frame) are told together, in the order listeners
// rely on, so that a listener to the title or the cover already sees the new window.
struct ActiveWindowChanges {
    bool active = false;
    bool title = false;
    bool coverage = false;
    bool desktop = false;

    // Tells `window`'s listeners what was heard, and forgets it.
    void report(ActiveWindow& window)
    {
        const ActiveWindowChanges heard = std::exchange(*this, {});
        if (heard.active) emit window.activeWindowChanged();
        if (heard.title && !heard.active) emit window.titleChanged();
        if (heard.coverage || heard.active) emit window.coverageMayHaveChanged();
        if (heard.desktop) emit window.currentDesktopChanged();
    }
};

// No window system to ask: nothing is ever in front and nothing covers a screen.
class UnavailableActiveWindow final : public ActiveWindow {
public:
    using ActiveWindow::ActiveWindow;
    bool isAvailable() const override { return false; }
    std::optional<WindowIdentity> identity() const override { return std::nullopt; }
    std::optional<QString> title() const override { return std::nullopt; }
    bool frontWindowCoversAScreen() override { return false; }
};
