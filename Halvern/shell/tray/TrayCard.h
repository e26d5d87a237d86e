#pragma once

#include "foundation/SpringAnimator.h"
#include "tray/TrayItem.h"
#include "shell/tray/TrayCardRules.h"

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class AppSettings;
class FrameTicker;
class Scheduler;
class TrayCardLift;
class TrayThumbnails;

// ---- Views ---------------------------------------------------------------------------------

// One tray item as a card of the tray's strip: a preview of its content by kind over a footer
// with the source app, the capture time and the size, in the states the strip gives it
// (focused, copied, selected) and the pointer's hover (a slight lift with a shadow, and the pin
// and remove buttons). The card takes no clicks but its hover buttons': presses, drags and
// context-menu requests reach its parent, the strip.
//
// Pictures of images, screenshots and recordings come from the shared thumbnails, loaded once
// the card is shown; until then the kind's placeholder stays.
class TrayCard final : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardWidth = 132;
    static constexpr int cardHeight = 140;
    static constexpr int footerHeight = 22;
    static constexpr double cornerRadius = 14;
    static constexpr double hoverScale = 1.025;
    // How long the strip shows the copied state after a copy.
    static constexpr double copiedFlash = 1.2;

    TrayCard(const TrayItem& item, TrayThumbnails& thumbnails, Scheduler& scheduler, const AppSettings& settings,
             QWidget* parent = nullptr);
    ~TrayCard() override;

    const TrayItem& item() const { return item_; }
    // A new state of the same entry (or another entry); a new file path loads its picture.
    void setItem(const TrayItem& item);

    bool isFocused() const { return focused_; }
    void setFocused(bool focused);
    bool isCopied() const { return copied_; }
    void setCopied(bool copied);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    // Follows the pointer entering and leaving the card.
    bool isHovering() const { return hovering_; }
    void setHovering(bool hovering);
    // Whether the pin and remove buttons show: while hovering, unless copied.
    bool showsHoverButtons() const { return hovering_ && !copied_; }

    // The picture shown, once loaded.
    const std::optional<QImage>& thumbnail() const { return thumbnail_; }

    // The strip's own scale and opacity of the card, while it animates it in or out; the hover
    // lift multiplies with it. 1 and 1 at rest.
    void setPresence(double scale, double opacity);
    double presenceScale() const { return presenceScale_; }
    double presenceOpacity() const { return presenceOpacity_; }

    // Whether anything of the card still moves (hover, copied badge).
    bool isAnimating() const;

    // The footer's texts as drawn: the relative time and the size ("" when none is shown).
    QString timeText() const;
    QString sizeText() const;

    QSize sizeHint() const override { return {cardWidth, cardHeight}; }

signals:
    void pinRequested();
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void loadThumbnail();
    bool wantsThumbnail() const;
    void updateDescription();
    void updateButtons();
    void updateLift();
    bool stepAnimations(double seconds);
    Spring spring() const;

    // The card's preview and footer, drawn once for each look they have: animations of the card
    // and of the strip move this picture instead of drawing the content again.
    const QPixmap& face();
    void paintContent(QPainter& painter, const QRectF& area);
    void paintFooter(QPainter& painter, const QRectF& area);
    void paintBadge(QPainter& painter);

    TrayItem item_;
    TrayThumbnails& thumbnails_;
    Scheduler& scheduler_;
    const AppSettings& settings_;
    bool focused_ = false;
    bool copied_ = false;
    bool selected_ = false;
    bool hovering_ = false;
    std::optional<QImage> thumbnail_;
    std::optional<QString> loadedPath_;
    std::optional<QImage> sourceIcon_;  // looked up once per source app, not on every paint
    QPixmap face_;
    QString faceTime_;
    double faceSelected_ = -1;
    TrayCardBorder faceBorder_;
    bool faceTinted_ = false;
    double presenceScale_ = 1;
    double presenceOpacity_ = 1;
    SpringAnimator hoverLevel_;
    SpringAnimator copiedLevel_;
    SpringAnimator selectedLevel_;
    SpringAnimator buttonsLevel_;
    std::unique_ptr<FrameTicker> frames_;
    TrayCardLift* lift_ = nullptr;
    QAbstractButton* pinButton_ = nullptr;
    QAbstractButton* removeButton_ = nullptr;
};

// A round hover button of a card: the symbol on a small dark disc. A press ticks and acts.
class TrayCardHoverButton final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int side = 24;

    explicit TrayCardHoverButton(const QString& symbol, QWidget* parent = nullptr);
    void setSymbol(const QString& symbol);
    const QString& symbol() const { return symbol_; }
    // The buttons fade in and out with the card's hover.
    void setOpacity(double opacity);
    double opacity() const { return opacity_; }
    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    double opacity_ = 1;
};
