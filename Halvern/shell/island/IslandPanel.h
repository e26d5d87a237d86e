#pragma once

#include <QRegion>
#include <QWidget>

#include <cstdint>
#include <optional>

class PanelWindowSystem;

// The island's window: a frameless, always-on-top tool window that never takes the keyboard
// focus unless allowed to, lives on every desktop, and is much larger than the island drawn in
// it so the island can grow inside it. It takes the pointer only over the island (its hit
// region) and lets everything else through to the windows beneath. Its content view fills it.
class IslandPanel final : public QWidget {
    Q_OBJECT
public:
    // How high the panel sits: above the menu bars and panels of the desktop, or, while the
    // screen is locked, raised over everything it can reach.
    enum class Level { aboveMenuBar, lockScreen };

    explicit IslandPanel(PanelWindowSystem& windowSystem, QWidget* parent = nullptr);

    // The view that fills the panel; the panel owns it.
    void setContentView(QWidget* view);
    QWidget* contentView() const { return contentView_; }

    // Shows the panel and raises it above its peers without activating it.
    void orderFront();
    void setLevel(Level level);
    Level level() const { return level_; }
    void setOnAllDesktops(bool all);
    // Whether the panel stays over a full-screen window in front, where its window manager
    // allows; otherwise it goes under one. A shown panel is shown anew for a change to take.
    void setStaysOverFullScreen(bool over);
    // Takes the panel out of its window manager's hands, or gives it back: a window manager that
    // places windows itself (sway's) shows none of its own over a full-screen window, but draws
    // the windows it does not manage over it. A shown panel is shown anew for a change to take.
    void setUnmanaged(bool unmanaged);

    // Whether the panel may take the keyboard focus (to type into the island); taking the
    // permission away hands the focus back.
    void setAllowsKeyFocus(bool allowed);
    bool allowsKeyFocus() const { return allowsKeyFocus_; }
    // Takes the keyboard focus, where allowed, for the user's click on the panel (`clickTime`:
    // the click's time stamp, as its mouse events carry it).
    void takeKeyFocus(std::uint64_t clickTime);
    // Whether the panel holds the keyboard now, as the window system has it.
    bool holdsKeyFocus();

    // Where the panel takes the pointer, in panel coordinates.
    void setHitRegion(const QRegion& region);
    QRegion hitRegion() const { return hitRegion_.value_or(QRegion()); }
    // Where the island is drawn now (with a compositor, what is drawn around it too). The
    // window is cut down to it and the hit region: nothing else of the panel is mapped, so no
    // compositor casts a shadow of the whole panel, and one that places the panel like a normal
    // window covers little.
    void setDrawnRegion(const QRegion& region);
    bool hasCompositor() const { return hasCompositor_; }
    // Asks the window system again whether a compositor runs.
    void refreshCompositing();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyShape();
    void shrinkShape();
    void setShape(const QRegion& mask);

    PanelWindowSystem& windowSystem_;
    QWidget* contentView_ = nullptr;
    Level level_ = Level::aboveMenuBar;
    bool allowsKeyFocus_ = false;
    bool onAllDesktops_ = true;
    bool staysOverFullScreen_ = false;
    bool hasCompositor_ = true;
    bool inputShaped_ = true;
    std::optional<QRegion> hitRegion_;
    QRegion drawnRegion_;
    QRegion mask_;      // the window's cut now
    QRegion nextMask_;  // the cut it shrinks to on the next turn, once what leaves is painted over
    bool shrinking_ = false;
};
