#pragma once

#include "foundation/Scheduler.h"
#include "shell/island/IslandMotion.h"
#include "shell/island/IslandPlacement.h"

#include <IslandCore/IslandActivity.h>

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QUrl>

#include <memory>
#include <optional>

class AppModel;
class DesktopPressWindow;
class IslandPanel;
class PanelWindowSystem;
class PointerMonitor;
class OwnWindowPresses;
class PopupPressWatch;
class QScreen;
class QWindow;
class Scheduler;

// Owns the island's panel and keeps it in place: picks the screen, measures its notch (Linux
// screens have none, so the island floats unless a notch is simulated), writes the
// measurement into the model, hangs the panel from the top centre of the screen, keeps it on
// every desktop and above the others, lets it take the keyboard only for the cards that type,
// and makes it take the pointer only over the island. It closes the island when the user
// clicks elsewhere, and opens the file-drop card while files are dragged towards it. With
// "hide in full screen" off it stays over a full-screen window where the window manager allows;
// on, it steps aside while the app in front covers a screen. On a notched screen it turns
// transparent while the desktop switches workspaces.
class IslandPanelController final : public QObject {
    Q_OBJECT
public:
    // The window system and pointer of this session; a notch from LUMEVA_SIMULATED_NOTCH
    // ("200x32").
    IslandPanelController(AppModel& model, Scheduler& scheduler);
    // For tests: a given window system, pointer and simulated notch.
    IslandPanelController(AppModel& model, Scheduler& scheduler, PanelWindowSystem& windowSystem,
                          PointerMonitor& pointer, std::optional<QSizeF> simulatedNotch);
    ~IslandPanelController() override;

    // Shows the panel and raises it above its peers, without activating it.
    void show();

    IslandPanel& panel() const { return *panel_; }
    IslandMotion& motion() { return motion_; }

    // Where the island is on the screen, in global coordinates: where the model puts it (the
    // drawing may still be on its way there). Empty without a screen.
    QRectF currentIslandFrame() const;
    // The chosen screen has a notch and the island is not forced to float.
    bool isNotchedScreen() const;
    // The panel was made transparent for a workspace switch and has not been restored.
    bool isHiddenForSpaceChange() const { return isHiddenForSpaceChange_; }

    // LUMEVA_SIMULATED_NOTCH read as a notch size; none when unset or malformed.
    static std::optional<QSizeF> simulatedNotchFromEnvironment();

private:
    struct Desktop {
        std::unique_ptr<PanelWindowSystem> ownedWindowSystem{};
        std::unique_ptr<PointerMonitor> ownedPointer{};
        PanelWindowSystem* windowSystem = nullptr;
        PointerMonitor* pointer = nullptr;
    };
    IslandPanelController(AppModel& model, Scheduler& scheduler, Desktop desktop, std::optional<QSizeF> simulatedNotch);

    void observe();
    void pickScreen();
    QScreen* chosenScreen() const;
    NotchMeasurement measure(const QScreen& screen) const;
    // Measures the notch, writes what changed into the model and places the panel.
    void positionPanel();
    void applyKeyFocus(const island::IslandPresentation& presentation);
    // Where presses beside the island are not seen, an open card hears presses on the bare
    // desktop, which move no keyboard focus: a window beneath all others takes them while it is
    // open. Not where the window manager places windows itself (it would place that one too), nor
    // without a compositor, which alone makes it transparent.
    void applyDesktopPresses();
    // Where presses beside the island are not seen, the open card takes the keyboard on a later
    // turn, asking with the time of the user's act (0 for now).
    void takeKeyboardForCard(std::uint64_t time);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Focus that leaves the app from the panel is a click elsewhere where presses are not seen.
    void handleFocusWindowChange(QWindow* focus);
    void updateHitRegion();
    // Tells the pointer where drags of files are watched: the zone around the top centre, less
    // the island, which takes them itself; nowhere while the panel is off the screen.
    void updateFileDragArea();
    // Sizes the panel's window to what the island needs within its full frame (where it is and,
    // with `keepCurrent`, where it has been drawn, its hover area and what is drawn around it),
    // centred on the frame's centre and hanging from its top; then the regions follow.
    void fitPanel(bool keepCurrent);
    void updateDrawnRegion();
    // A press anywhere on the desktop: one beside the island closes it.
    void handlePotentialOutsideClick(QPointF position, quint32 time);
    // A drag of files moved: entering or leaving the zone around the top centre opens or
    // lets go of the file-drop card.
    void trackFileDrag(QPointF position);
    void endTrackedFileDrag();
    // Files let go where the island grew under a drag held still: a drop on the island there.
    void takeDroppedFiles(QPointF position, const QList<QUrl>& files);

    // Whether "hide in full screen" is on and a window of the app in front covers a screen (where
    // the window manager places windows itself, and tiles them, the window in front is in full
    // screen); the window system is asked only while the setting is on.
    bool hidesForFullscreen() const;
    // Takes the panel off the screen over a full-screen window, and brings it back otherwise.
    void updateFullscreenVisibility();
    // Where the window manager places windows itself (sway), it draws none it manages over a
    // full-screen window: while "hide in full screen" is off and one is in front, the panel is
    // left unmanaged, which it draws over it, and it is managed again once the window leaves.
    void updateUnmanagedOverFullscreen();
    void restoreAlphaBackstop();
    // The desktop switched workspaces: the panel turns transparent when it stays behind, and
    // shows again once the switch has settled.
    void handleDesktopSwitch();
    void hideForSpaceChange();
    void reshowAfterSpaceChange();

    AppModel& model_;
    Scheduler& scheduler_;
    Desktop desktop_;
    PanelWindowSystem& windowSystem_;
    PointerMonitor& pointer_;
    std::optional<QSizeF> simulatedNotch_;
    QPointer<QScreen> screen_;
    QMetaObject::Connection screenGeometry_;
    QMetaObject::Connection screenUsableArea_;
    IslandMotion motion_;
    std::unique_ptr<IslandPanel> panel_;
    std::unique_ptr<DesktopPressWindow> desktopPresses_;
    QRect hangingArea_;  // the part of the screen the island hangs in (below a top bar)
    QRect fullFrame_;    // the largest the panel gets: centred at the top of the hanging area
    PopupPressWatch* popups_;
    OwnWindowPresses* ownPresses_;
    bool keepsFullFrame_ = false;  // the window manager places the panel: it keeps one size
    bool panelHadFocus_ = false;
    bool cardHadKeyboard_ = false;  // the open card has had or asked for the keyboard
    bool fileDragNearby_ = false;   // the file-drop card was opened for a drag nearby
    bool isHiddenForSpaceChange_ = false;
    TaskHandle spaceSettle_;     // the quiet period after the last workspace switch
    TaskHandle reshowFallback_;  // shows the panel again should no switch follow the hide
};
