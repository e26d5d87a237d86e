#include "shell/island/IslandPanel.h"

#include "shell/island/IslandPlacement.h"
#include "platform/PanelWindowSystem.h"

#include <QResizeEvent>
#include <QWindow>

#include <utility>

namespace {

// A mask whose only pixel lies outside the window: the window shows nothing at all. (An empty
// region would remove the mask instead.)
const QRegion kNothingShown(-1, -1, 1, 1);

}  // namespace

IslandPanel::IslandPanel(PanelWindowSystem& windowSystem, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                          Qt::NoDropShadowWindowHint)
    , windowSystem_(windowSystem)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Lumeva"));
    resize(IslandPlacement::panelWidth, IslandPlacement::panelHeight);

    // The native window exists from here on, so the window system can mark it before it shows.
    winId();
    windowSystem_.preparePanel(*windowHandle());
    hasCompositor_ = windowSystem_.hasCompositor();
    applyShape();
}

void IslandPanel::setContentView(QWidget* view)
{
    if (view == contentView_) return;
    delete contentView_;
    contentView_ = view;
    if (!view) return;
    view->setParent(this);
    view->setGeometry(rect());
    view->show();
}

void IslandPanel::orderFront()
{
    const bool shown = isVisible();
    show();
    raise();
    if (shown) return;
    windowSystem_.panelShown(*windowHandle());
    // A window manager takes the desktops asked for before the window was mapped as its first
    // guess at most (KWin puts a new window on the current desktop): asked again once it is.
    windowSystem_.setOnAllDesktops(*windowHandle(), onAllDesktops_);
}

void IslandPanel::setLevel(Level level)
{
    // X11 has no window levels: the panel is a dock kept above normal windows, and nothing a
    // client does puts it above a screen locker. The lock-screen level raises it now.
    level_ = level;
    if (isVisible()) raise();
}

void IslandPanel::setOnAllDesktops(bool all)
{
    onAllDesktops_ = all;
    windowSystem_.setOnAllDesktops(*windowHandle(), all);
}

void IslandPanel::setStaysOverFullScreen(bool over)
{
    if (over == staysOverFullScreen_) return;
    staysOverFullScreen_ = over;
    const bool shown = isVisible();
    if (shown) hide();
    windowSystem_.setStaysOverFullScreen(*windowHandle(), over);
    if (shown) orderFront();
}

void IslandPanel::setUnmanaged(bool unmanaged)
{
    const Qt::WindowFlags flags =
        unmanaged ? windowFlags() | Qt::BypassWindowManagerHint : windowFlags() & ~Qt::BypassWindowManagerHint;
    if (flags == windowFlags()) return;
    const bool shown = isVisible();
    if (shown) hide();
    overrideWindowFlags(flags);
    windowSystem_.setFlags(*windowHandle(), flags, staysOverFullScreen_);
    if (shown) orderFront();
}

void IslandPanel::setAllowsKeyFocus(bool allowed)
{
    if (allowed != allowsKeyFocus_) {
        allowsKeyFocus_ = allowed;
        const Qt::WindowFlags flags =
            allowed ? windowFlags() & ~Qt::WindowDoesNotAcceptFocus : windowFlags() | Qt::WindowDoesNotAcceptFocus;
        // Changed on the native window in place: QWidget::setWindowFlags would hide the panel.
        overrideWindowFlags(flags);
        windowSystem_.setFlags(*windowHandle(), flags, staysOverFullScreen_);
    }
    if (!allowed) windowSystem_.releaseKeyFocus(*windowHandle());
}

void IslandPanel::takeKeyFocus(std::uint64_t clickTime)
{
    if (allowsKeyFocus_) windowSystem_.takeKeyFocus(*windowHandle(), clickTime);
}

bool IslandPanel::holdsKeyFocus() { return windowSystem_.holdsKeyFocus(*windowHandle()); }

void IslandPanel::setHitRegion(const QRegion& region)
{
    if (hitRegion_ == region) return;
    hitRegion_ = region;
    inputShaped_ = windowSystem_.setInputRegion(*windowHandle(), region);
    applyShape();
}

void IslandPanel::setDrawnRegion(const QRegion& region)
{
    drawnRegion_ = region;
    applyShape();
}

void IslandPanel::refreshCompositing()
{
    hasCompositor_ = windowSystem_.hasCompositor();
    applyShape();
}

void IslandPanel::applyShape()
{
    // Without a compositor only the island may show: its transparent surroundings would be
    // black. With one, the window keeps what is drawn and where it takes the pointer; without
    // an input region, that cut is also what lets clicks through around the island.
    QRegion mask = hasCompositor_ ? hitRegion().united(drawnRegion_) : drawnRegion_;
    if (mask.isEmpty()) mask = kNothingShown;
    nextMask_ = mask;
    // What leaves the cut is painted over first, while the cut still holds it: a compositor that
    // shows the window's whole picture whatever its shape (wlroots' XWayland) would keep showing
    // what was last drawn there, and painting is clipped to the cut once it has shrunk. That
    // paint runs on the next turn of the event loop, never inside the change that asked for the
    // new cut: that change may come from a view still being built, and a paint now would render
    // it, and lay out its children, half made. Where the cut grows, it grows at once.
    if (hasCompositor_ && isVisible() && !(mask_ - mask).isEmpty()) {
        setShape(mask_.united(mask));
        if (!std::exchange(shrinking_, true))
            QMetaObject::invokeMethod(this, &IslandPanel::shrinkShape, Qt::QueuedConnection);
        return;
    }
    setShape(mask);
}

void IslandPanel::shrinkShape()
{
    shrinking_ = false;
    const QRegion leaving = mask_ - nextMask_;
    if (hasCompositor_ && isVisible() && !leaving.isEmpty()) repaint(leaving);
    setShape(nextMask_);
}

void IslandPanel::setShape(const QRegion& mask)
{
    if (mask == mask_) return;
    mask_ = mask;
    setMask(mask);
}

void IslandPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (contentView_) contentView_->setGeometry(rect());
}
