#pragma once

#include "core/CompactAccessory.h"
#include "shell/island/IslandHost.h"

#include <IslandCore/IslandActivity.h>
#include <IslandCore/SwipeRecognisers.h>

#include <QColor>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class OnboardingGlowView;
class AppModel;
class FlankLedger;
class IslandDropDelegate;
class ModelFlanks;
class PeekActivityView;
class ExpandedMoreMenu;
class IslandMotion;
class IslandSurfaceView;
class MorphIn;
class QMenu;
class QPainterPath;
class Scheduler;
class SwipeTrackingView;

// ---- What the island shows in each state -------------------------------------------------

// The room between the island's edge and its content, on the left and right and at the top
// and bottom.
struct ContentPadding {
    double horizontal = 0;
    double vertical = 0;
    friend bool operator==(const ContentPadding&, const ContentPadding&) = default;
};
ContentPadding contentPadding(const island::IslandPresentation& presentation, CompactAccessory accessory,
                              bool attached);

// Which content the island shows. While the branch stays the same its content stays on
// screen and follows the model itself (a peek replacing a peek, the expanded island changing
// activity); a new branch, or a new accessory of the resting island, builds new content.
struct ContentBranch {
    enum class Kind { compact, hover, peek, expanded };
    Kind kind = Kind::compact;
    CompactAccessory accessory = CompactAccessory::none;  // the resting island's; none otherwise

    friend bool operator==(const ContentBranch&, const ContentBranch&) = default;
};
ContentBranch contentBranch(const island::IslandPresentation& presentation, CompactAccessory accessory);

// How new content grows into the island, and how it shrinks away when replaced.
struct ContentMorph {
    double scale = 1;          // new content starts at this scale...
    QPointF anchor{0.5, 0.5};  // ...around this point of its rectangle (unit coordinates)
    double removalScale = 1;   // old content shrinks to this scale around the same point

    friend bool operator==(const ContentMorph&, const ContentMorph&) = default;
};
// Resting content and the peeks beside the notch grow from the centre; cards from the top.
ContentMorph contentMorph(const island::IslandPresentation& presentation);

// Whether the island may take the keyboard: only on the cards that type, the notification
// list (replies) and the tray.
bool takesKeyboard(const island::IslandPresentation& presentation);

// What a single tap on the island does.
enum class TapAction { togglePinned, openAirDrop, openNotifications, openFromPeek, nothing };
TapAction tapAction(const island::IslandPresentation& presentation);

// What a swipe over the island does, with the modifier keys held (compared exactly).
enum class SwipeAction {
    nothing,
    captureWindowSwipeDown,  // a swipe down in the quick-reveal window after a tray capture
    callChipSwipeDown,       // a swipe down that swaps the call chip for the ambient accessory
    openFromSwipe,
    closeFromSwipe,
    openTrayFromSwipe,
    closeExpanded,  // unpins and closes the expanded island
};
struct SwipeContext {
    island::IslandPresentation presentation = island::IslandPresentation::compact();
    bool inCaptureWindow = false;
    bool canSwapCallChip = false;
};
SwipeAction swipeAction(island::TrackpadSwipeDirection direction, Qt::KeyboardModifiers modifiers,
                        const SwipeContext& context);

// ---- The view ----------------------------------------------------------------------------

// The island panel's content: it draws AppModel's island and takes the input that lands on
// it. The body (IslandSurfaceView) follows the island's animated geometry; above it the
// content of the current presentation sits inside the outline, padded from its edge, new
// content morphing in and old content shrinking away; while expanded, the ⋯ menu button
// (ExpandedMoreMenu) fades in over the top trailing corner. Taps and the pointer count only
// inside the outline. Everything shown is derived from the model; the view keeps no state of the
// island's own, and while nothing changes it does no work.
class IslandRootView final : public IslandHost {
    Q_OBJECT
public:
    IslandRootView(AppModel& model, IslandMotion& motion, Scheduler& scheduler, QWidget* parent = nullptr);

    IslandSurfaceView& surface() const { return *surface_; }
    // The content on show for the current branch (outgoing content is not counted).
    QWidget* content() const { return content_; }
    ContentBranch branch() const { return branch_; }
    // The expanded island's menu button, while the island is expanded (one fading away is not
    // counted).
    ExpandedMoreMenu* moreMenu() const;
    // What the view draws now, in its own coordinates: the island with its soft shadow, and the
    // welcome glow while it shows.
    QRect paintedExtent() const;

    // Where the island is drawn now, in this view's coordinates, and whether a point of this
    // view lies inside its outline.
    QRectF islandRect() const override;
    bool isInsideIsland(QPointF point) const;
    // Files let go at `point` (this view's coordinates) without reaching the view as a drag: a
    // drop there, as one the view took.
    void takeDrop(QPointF point, const QList<QUrl>& files);
    // The peek on the model's state, following its transient and the connected device's levels;
    // its flanks report to `flanks`.
    static PeekActivityView* peekView(AppModel& model, FlankLedger& flanks, QWidget* parent = nullptr);

    // A swipe over the island; the swipes made with the touchpad or the wheel come here.
    SwipeTrackingView& swipeTracking() const { return *swipeTracking_; }
    void handleSwipe(island::TrackpadSwipeDirection direction, Qt::KeyboardModifiers modifiers);
    // The island's context menu, "Settings…" and "Quit Lumeva" beside the panel's status icon,
    // or all of the app's commands while there is no such icon; the caller shows it.
    QMenu* createContextMenu(QWidget* parent);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void showBranch();
    void replaceContent();
    void buildAndShowContent();
    void followAccent(const std::optional<QColor>& desktopAccent);
    void recolourContent();
    QWidget* buildContent(const ContentBranch& branch);
    QWidget* compactContent(CompactAccessory accessory, QWidget* parent);
    void followFrame();
    // The glow under the island while the welcome window is open.
    void followOnboarding();
    bool laidOutOnce() const;
    bool ridesStill() const;
    // `widget`'s view of the island's outline, as the island is drawn at the time of asking.
    std::function<QPainterPath()> outlineSeenBy(const QWidget& widget) const;
    void placeContent();
    void showMoreMenu();
    void setPointerInside(bool inside);
    void tap();

    AppModel& model_;
    IslandMotion& motion_;
    Scheduler& scheduler_;
    ModelFlanks* flanks_;  // where the compact and peek content reports its flanks
    IslandDropDelegate* drops_ = nullptr;
    IslandSurfaceView* surface_;
    // Holds the content: the island's rectangle masked to its outline, or, while a card rides
    // still, as large as the island gets and unmasked.
    QWidget* host_;
    SwipeTrackingView* swipeTracking_;
    OnboardingGlowView* glow_ = nullptr;
    QPointer<QWidget> content_;
    QPointer<MorphIn> riding_;          // the morph of a card laid out once, growing in
    QList<QPointer<QWidget>> leaving_;  // shrinking away
    QPointer<ExpandedMoreMenu> moreMenu_;
    ContentBranch branch_;
    ContentMorph morph_;    // how the content on show came in, and how it will leave
    QColor contentAccent_;  // the accent the content on show was built with
    bool pointerInside_ = false;
    bool building_ = false;              // content is being built and shown
    bool changedWhileBuilding_ = false;  // and the branch to show may have changed meanwhile
    // Where the pointer last moved over the view; none once it left.
    std::optional<QPointF> pointer_;
    std::optional<QPointF> press_;  // where a press inside the outline began
};
