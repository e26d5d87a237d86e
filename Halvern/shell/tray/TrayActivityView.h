#pragma once

#include "foundation/Scheduler.h"
#include "tray/TrayItem.h"

#include <QList>
#include <QUrl>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class AppSettings;
class FileDropController;
class FrontmostAppMonitor;
class IslandLabel;
class QAbstractButton;
class QLineEdit;
class TrayCarousel;
class TrayStore;
class TrayThumbnails;

namespace TrayActivityParts {
class ClearConfirmation;
class CrossFadeLabel;
class DropOverlay;
class Fader;
class PillRow;
}  // namespace TrayActivityParts

// What the expanded tray asks of the island around it.
struct TrayActions {
    std::function<void(const QList<QUrl>& files)> reveal;  // shown in the file manager
    std::function<void(const QList<QUrl>& files)> send;    // to a device nearby
    std::function<bool()> canSend;                         // whether a device is in reach
    bool chordHeard = true;                                // whether the tray's chord reaches the app from every window
};

// The expanded tray: a search field with the shortcut badge, "Copy N" while several cards are
// selected and the trash (which asks first, inside the island); a row of kind pills with their
// counts, whose white capsule glides to the chosen one; the day of the card in focus with the
// selection's size; and the strip of cards, or a line saying why there is none. Files dragged
// onto it go straight into the tray. Each time it is built it preselects the pill that suits
// the app in front. Every change of the tray goes through the store; the view keeps only the
// filter, the search, the selection and the copied flash.
//
// Escape empties the selection (or closes the clear question); with nothing to drop it is
// left for others to handle.
class TrayActivityView final : public QWidget {
    Q_OBJECT
public:
    static constexpr double sideInset = 24;
    static constexpr double bottomInset = 10;
    static constexpr double headerHeight = 26;
    static constexpr double pillTop = headerHeight + 8;
    static constexpr double pillHeight = 24;
    static constexpr double dayRowTop = pillTop + pillHeight + 7;
    static constexpr double dayRowHeight = 14;
    static constexpr double carouselTop = dayRowTop + dayRowHeight + 4;
    // How long a copied card shows it.
    static constexpr double copiedFlash = 1.2;

    // `front` tells the app in front, whose pill the tray opens on.
    // Dropped files are looked at by `drops`, as the island's own drops are.
    TrayActivityView(TrayStore& tray, TrayThumbnails& thumbnails, FileDropController& drops,
                     const FrontmostAppMonitor& front, const AppSettings& settings, Scheduler& scheduler,
                     TrayActions actions, QWidget* parent = nullptr);
    ~TrayActivityView() override;

    // ---- State ----------------------------------------------------------------------------
    const std::optional<TrayItemKind>& filter() const { return filter_; }
    const QString& query() const { return query_; }
    const QSet<QUuid>& selection() const { return selection_; }
    const std::optional<QUuid>& copiedID() const { return copiedID_; }
    const QString& focusedDay() const { return focusedDay_; }
    bool isConfirmingClear() const;
    bool isDropTargeted() const { return dropTargeted_; }
    QList<TrayItem> visibleItems() const;
    // The line shown instead of the strip; empty while the strip shows.
    QString shownEmptyText() const;

    // ---- What the controls do ---------------------------------------------------------------
    void setQuery(const QString& query);
    void tapPill(std::optional<TrayItemKind> kind);
    void setSelection(const QSet<QUuid>& selection);
    void clearSelection();
    void copySelected();
    void askToClear();
    void confirmClear();
    void dismissClear();
    void copy(const TrayItem& item);
    // Files dropped on the panel: the existing local files among them go into the tray once the
    // drops' controller has looked at them (aside, in the app).
    void stash(const QList<QUrl>& urls);

    // ---- Parts, for the screenshots and the tests --------------------------------------------
    QLineEdit* searchField() const { return search_; }
    QAbstractButton* copyButton() const { return copyButton_; }
    QAbstractButton* clearButton() const { return clearButton_; }
    QAbstractButton* clearSelectionButton() const { return clearSelection_; }
    // The pills shown, "All" first, with their labels and counts ("Texts 3").
    QList<QAbstractButton*> pills() const;
    TrayCarousel* carousel() const { return carousel_; }
    QWidget* clearConfirmation() const;
    QWidget* dropOverlay() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void refresh();
    // `glide`: the pill capsule moves to the chosen pill on a spring instead of jumping.
    void refreshWith(bool glide);
    void place();
    void setDropTargeted(bool targeted);
    void setFocusedDay(const QString& day);
    double animationSpeed() const;

    const AppSettings& settings_;
    Scheduler& scheduler_;
    TrayStore& tray_;
    FileDropController& drops_;
    TrayActions actions_;
    std::optional<TrayItemKind> filter_;
    QString query_;
    QSet<QUuid> selection_;
    std::optional<QUuid> copiedID_;
    QString focusedDay_;
    bool dropTargeted_ = false;
    // What the drag over the panel carries, read once as it enters.
    std::optional<QList<QUrl>> draggedURLs_;
    // The copied flash's ends; each leaves the flash alone once another copy took it over.
    std::vector<TaskHandle> flashEnds_;

    QWidget* searchBox_;
    QLineEdit* search_;
    QWidget* badge_;
    QAbstractButton* copyButton_;
    QAbstractButton* clearButton_;
    TrayActivityParts::PillRow* pills_;
    TrayActivityParts::CrossFadeLabel* day_;
    QWidget* selectionGroup_;
    IslandLabel* selectionCount_;
    QAbstractButton* clearSelection_;
    TrayActivityParts::Fader* selectionFader_;
    TrayCarousel* carousel_;
    TrayActivityParts::DropOverlay* dropOverlay_;
    TrayActivityParts::Fader* dropFader_;
    TrayActivityParts::ClearConfirmation* confirmation_ = nullptr;
};
