#pragma once

#include "core/FileDropController.h"
#include "foundation/Scheduler.h"
#include "foundation/SpringAnimator.h"
#include "shell/tray/DropZone.h"
#include "shell/tray/FileDropRules.h"
#include "shell/kit/FrameTicker.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class AirDropService;
class AppSettings;
class CardButton;
class CloudShareService;
class QGraphicsOpacityEffect;
class TrayThumbnails;

// A dropped file's tile: its picture when it is an image whose thumbnail has been made, else its
// icon.
struct FileThumb {
    QUrl url;
    std::optional<QImage> thumbnail;
};

// ---- The card ----------------------------------------------------------------------------------

// What the file-drop card reads of the island around it.
struct FileDropActions {
    // Whether the island shows the file-drop card now.
    std::function<bool()> shown;
    // The island's ⋯ button, in the island's coordinates, which the header keeps clear of.
    std::function<QRectF()> menuFrame;
};

// The expanded island's file-drop card. While files are dragged over the island it offers its
// zones, Send to device (while a device is in reach), Copy Link and Tray, that light up under the
// drag; once files are let go elsewhere on the island the zones give way to buttons with the same
// choices. Above, a
// title and a line about the files, and their thumbnails. Each zone's frame goes to the drop
// controller, in the island's coordinates, while the zones are on screen and whenever it moves;
// the frames are taken back when the zones go, so a later drag can never land on a zone that is
// not there.
class FileDropActivityView final : public QWidget {
    Q_OBJECT
public:
    FileDropActivityView(FileDropController& drops, AirDropService& airDrop, CloudShareService& cloudShare,
                         TrayThumbnails& thumbnails, AppSettings& settings, Scheduler& scheduler,
                         FileDropActions actions, QWidget* parent = nullptr);
    ~FileDropActivityView() override;

    // The island's presentation changed: while it shows the card the zones report their frames;
    // once it has left it the card only fades away and reports nothing more.
    void followIsland();

    QString title() const { return title_; }
    QString summary() const { return summary_; }
    // The line under it: what the drag leaves out for paths nothing can name, and why; empty
    // when it leaves out none.
    QString note() const;
    // The files shown: those waiting for a choice, else those being dragged.
    const QList<QUrl>& files() const { return files_; }
    const std::array<DropZone, 3>& zones() const { return zones_; }
    // Where each zone rests, in this view's coordinates; the zones shown share the row.
    QRectF zoneRect(int index) const;
    // Whether the zone at `index` is on the card: "Send to device" only while a device is in
    // reach, and "Copy Link" only while there is a Drive client to sign in with (built in, or
    // in the settings), so the card never offers a transfer that can only fail.
    bool isZoneShown(int index) const;
    // Whether the zones are the card's targets (files are being dragged) and report their frames.
    bool zonesLive() const;
    const std::array<CardButton*, 3>& buttons() const { return buttons_; }
    const std::vector<FileThumb>& thumbs() const { return thumbs_; }
    bool isAnimating() const { return ticker_.isTicking(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followFiles(bool fromPending);
    void followZones();
    void followOffers();
    // The zone's place among those shown, and how many are shown.
    int slotOf(int index) const;
    int shownZoneCount() const;
    void setTexts(const QString& title, const QString& summary, Spring spring);
    // The summary and the note, whole, for the accessible description.
    QString spokenSummary() const;
    void setThumbs(const QList<QUrl>& urls);
    void loadThumbnail(const QUrl& url);
    void enterZones();
    void reportFrames();
    void withdrawFrames();
    void watchAncestors();
    void placeButtons();
    bool step(double seconds);
    void paintThumbs(QPainter& painter);
    // Where the header ends on the right.
    double headerRight() const;

    AirDropService& airDrop_;
    CloudShareService& cloudShare_;
    TrayThumbnails& thumbnails_;
    AppSettings& settings_;
    Scheduler& scheduler_;
    FileDropActions actions_;
    QPointer<FileDropController> drops_;
    std::array<DropZone, 3> zones_;
    std::array<TaskHandle, 3> entrances_;
    std::array<CardButton*, 3> buttons_{};
    std::array<QGraphicsOpacityEffect*, 3> buttonFades_{};
    QList<QUrl> files_;
    bool pending_ = false;
    bool canSend_ = false;
    bool canShare_ = false;
    bool onCard() const;
    // The island has shown this card, and has since left it: the card is on its way out and
    // reports nothing more.
    bool presented_ = false;
    bool retired_ = false;
    bool reported_ = false;
    QList<QPointer<QWidget>> watched_;

    QString title_, summary_;
    QString oldTitle_, oldSummary_;
    SpringAnimator textFade_{1};  // 0: the old texts, 1: the new ones
    std::vector<FileThumb> thumbs_;
    int thumbCount_ = 0;               // how many files the stack stands for
    SpringAnimator thumbPresence_{0};  // the stack fading and growing in from 0.6
    SpringAnimator zoneRow_{1};        // 1: the zones, 0: the buttons
    FrameTicker ticker_;
};
