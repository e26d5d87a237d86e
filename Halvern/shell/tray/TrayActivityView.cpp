#include "shell/tray/TrayActivityView.h"

#include "core/FileDropController.h"
#include "foundation/AppSettings.h"
#include "foundation/Haptics.h"
#include "foundation/SpringAnimator.h"
#include "platform/UriList.h"
#include "sensing/KeyNames.h"
#include "shell/kit/CardButton.h"
#include "shell/kit/FrameTicker.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/OwnGround.h"
#include "shell/kit/SymbolIcon.h"
#include "shell/tray/FileDropRules.h"
#include "shell/tray/TrayCarousel.h"
#include "shell/tray/TrayPanelRules.h"
#include "skins/FrontmostAppMonitor.h"
#include "tray/TrayStore.h"
#include "shell/kit/IslandText.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Header.
constexpr double kSearchMaxWidth = 190;
constexpr double kSearchInset = 9;
constexpr double kSearchSymbolSize = 10;
constexpr double kSearchTextSize = 12;
constexpr double kHeaderSpacing = 8;
constexpr double kBadgeTextSize = 10;
constexpr double kBadgeInsetX = 6;
constexpr double kBadgeInsetY = 2.5;
constexpr double kBadgeRadius = 5;
constexpr double kTrashSide = 24;
constexpr double kTrashSymbolSize = 10;
constexpr double kCopyTextSize = 12;
constexpr double kCopyHeight = 22;
constexpr double kCopyPadding = 10;
constexpr double kCopyRadius = 6;
// Pills.
constexpr double kPillSpacing = 6;
constexpr double kPillInset = 11;
constexpr double kPillLabelSize = 11;
constexpr double kPillCountSize = 10;
constexpr double kPillContentSpacing = 5;
// Day row and empty line.
constexpr double kDayTextSize = 10;
constexpr double kSelectionSpacing = 6;
constexpr double kSelectionSymbolSize = 11;
constexpr double kEmptyTextSize = 13;
// Drop overlay.
constexpr double kOverlayInset = 6;
constexpr double kOverlayRadius = 16;
constexpr double kOverlayTextSize = 13;
constexpr double kOverlayPadX = 14;
constexpr double kOverlayPadY = 8;
constexpr double kOverlayNoteSize = 11;

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(colour.alphaF() * alpha));
    return colour;
}

// A plain button drawn as one symbol centred in its whole square.
class SymbolButton final : public QAbstractButton {
public:
    SymbolButton(QString symbol, double symbolSize, QColor colour, QWidget* parent)
        : QAbstractButton(parent)
        , symbol_(std::move(symbol))
        , symbolSize_(symbolSize)
        , colour_(colour)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        SymbolIcon::paint(painter, symbol_, rect(), symbolSize_, isDown() ? withAlpha(colour_, 1.6) : colour_,
                          QFont::DemiBold);
    }

private:
    QString symbol_;
    double symbolSize_;
    QColor colour_;
};

// "Copy N": a small accent button.
class CopyButton final : public QAbstractButton {
public:
    explicit CopyButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(IslandLabel::font(kCopyTextSize, QFont::DemiBold));
        return {int(std::ceil(metrics.horizontalAdvance(text()) + 2 * kCopyPadding)), int(kCopyHeight)};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(IslandTheme::accent());
        painter.drawRoundedRect(QRectF(rect()), kCopyRadius, kCopyRadius);
        if (isDown()) {
            painter.setBrush(IslandTheme::black(0.25));
            painter.drawRoundedRect(QRectF(rect()), kCopyRadius, kCopyRadius);
        }
        painter.setPen(IslandTheme::primary());
        IslandLabel::drawFixedDigits(painter, QRectF(rect()), Qt::AlignCenter, text());
    }
};

// The tray chord's badge ("Ctrl+Alt"), outlined; its help tells how to open the tray.
class ShortcutBadge final : public QWidget {
public:
    explicit ShortcutBadge(QWidget* parent)
        : QWidget(parent)
    {
        setToolTip(islandText("Open the tray from anywhere: press %1 and let go, or hold %2 and swipe down over "
                              "the notch with two fingers")
                       .arg(KeyNames::trayChord(), KeyNames::traySwipeModifier()));
        setAccessibleName(KeyNames::trayChord());
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return {int(std::ceil(metrics.horizontalAdvance(KeyNames::trayChord()) + 2 * kBadgeInsetX)),
                int(std::ceil(metrics.height() + 2 * kBadgeInsetY))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        painter.setPen(QPen(IslandTheme::white(0.14), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kBadgeRadius, kBadgeRadius);
        painter.setFont(font());
        painter.setPen(IslandTheme::white(0.35));
        painter.drawText(QRectF(rect()), Qt::AlignCenter, KeyNames::trayChord());
    }

private:
    QFont font() const { return IslandLabel::font(kBadgeTextSize, QFont::DemiBold); }
};

// The search field's capsule, with the magnifying glass before the text.
class SearchBox final : public QWidget {
public:
    explicit SearchBox(QWidget* parent)
        : QWidget(parent)
    {
        // The field is made inside a box that already carries its font: a line edit lays its
        // text out as it is made, and made in the application's default font it would load that
        // font's faces only to lay out again at once in its own.
        setFont(IslandLabel::font(kSearchTextSize, QFont::Normal));
        edit_ = new QLineEdit(this);
        edit_->setFrame(false);
        edit_->setPlaceholderText(islandText("Search"));
        edit_->setAccessibleName(islandText("Search the tray"));
        edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
        QPalette palette = edit_->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Window, Qt::transparent);
        palette.setColor(QPalette::Text, IslandTheme::primary());
        palette.setColor(QPalette::PlaceholderText, IslandTheme::white(0.4));
        palette.setColor(QPalette::Highlight, withAlpha(IslandTheme::accent(), 0.5));
        palette.setColor(QPalette::HighlightedText, IslandTheme::primary());
        // Frameless with a transparent base, the field draws no panel of its own; a style sheet
        // would say the same at the price of parsing and restyling it each time the tray opens.
        edit_->setPalette(palette);
        setFocusProxy(edit_);
    }

    QLineEdit* edit() const { return edit_; }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const double symbolSide = kSearchSymbolSize * SymbolIcon::kEmPerFontSize;
        const double left = kSearchInset + symbolSide + IslandLabel::spacing;
        edit_->setGeometry(QRectF(left, 0, width() - left - kSearchInset, height()).toRect());
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(IslandTheme::white(0.07));
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        const double symbolSide = kSearchSymbolSize * SymbolIcon::kEmPerFontSize;
        SymbolIcon::paint(painter, u"magnifyingglass",
                          QRectF(kSearchInset, (height() - symbolSide) / 2, symbolSide, symbolSide), kSearchSymbolSize,
                          IslandTheme::white(0.4), QFont::DemiBold);
    }

private:
    QLineEdit* edit_ = nullptr;
};

}  // namespace

namespace TrayActivityParts {

// Fades a widget in and out on a spring; a faded-out widget is hidden, so it takes no clicks
// and costs no painting.
class Fader final : public QObject {
public:
    Fader(QWidget& widget, Scheduler& scheduler, std::function<Spring()> spring)
        : QObject(&widget)
        , widget_(widget)
        , spring_(std::move(spring))
        , effect_(new QGraphicsOpacityEffect(&widget))
        , frames_(scheduler, [this](double seconds) { return step(seconds); })
    {
        effect_->setOpacity(0);
        widget.setGraphicsEffect(effect_);
        widget.hide();
    }

    void setShown(bool shown)
    {
        if (shown == shown_) return;
        shown_ = shown;
        if (shown) widget_.show();
        level_.animateTo(shown ? 1 : 0, spring_());
        if (level_.isMoving()) {
            frames_.start();
        } else {
            step(0);
        }
    }
    // Shown or hidden at once, without a fade.
    void setShownNow(bool shown)
    {
        frames_.stop();
        shown_ = shown;
        level_.jumpTo(shown ? 1 : 0);
        effect_->setOpacity(level_.value());
        effect_->setEnabled(!shown);
        widget_.setVisible(shown);
    }
    bool isShown() const { return shown_; }
    double level() const { return level_.value(); }

private:
    bool step(double seconds)
    {
        level_.step(seconds);
        effect_->setOpacity(std::clamp(level_.value(), 0.0, 1.0));
        if (!level_.isMoving()) {
            // Fully there, the widget paints directly again.
            effect_->setEnabled(shown_ ? false : true);
            if (!shown_) widget_.hide();
            return false;
        }
        effect_->setEnabled(true);
        return true;
    }

    QWidget& widget_;
    std::function<Spring()> spring_;
    QGraphicsOpacityEffect* effect_;
    SpringAnimator level_;
    FrameTicker frames_;
    bool shown_ = false;
};

// A line whose text changes by a cross-fade: the old text fades out where it stood while the
// new one fades in.
class CrossFadeLabel final : public QWidget {
public:
    CrossFadeLabel(IslandLabel::Style style, Scheduler& scheduler, std::function<Spring()> spring, QWidget* parent)
        : QWidget(parent)
        , shown_(new IslandLabel({}, QString(), style, this))
        , leaving_(new IslandLabel({}, QString(), style, this))
        , shownFader_(new Fader(*shown_, scheduler, spring))
        , leavingFader_(new Fader(*leaving_, scheduler, spring))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    const QString& text() const { return shown_->text(); }

    void setText(const QString& text)
    {
        if (text == shown_->text()) return;
        const QString old = shown_->text();
        leaving_->setText(old);
        leavingFader_->setShownNow(!old.isEmpty());
        leavingFader_->setShown(false);
        showText(text);
        shownFader_->setShownNow(false);
        shownFader_->setShown(!text.isEmpty());
    }

    // The text shown at once, without a fade.
    void setTextNow(const QString& text)
    {
        leavingFader_->setShownNow(false);
        showText(text);
        shownFader_->setShownNow(!text.isEmpty());
    }

    QSize sizeHint() const override { return shown_->sizeHint().expandedTo(leaving_->sizeHint()); }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    void showText(const QString& text)
    {
        shown_->setText(text);
        setAccessibleName(text);
        updateGeometry();
        place();
    }

    void place()
    {
        for (IslandLabel* label : {shown_, leaving_}) {
            const QSize hint = label->sizeHint();
            label->setGeometry(0, (height() - hint.height()) / 2, std::min(hint.width(), width()), hint.height());
        }
    }

    IslandLabel* shown_;
    IslandLabel* leaving_;
    Fader* shownFader_;
    Fader* leavingFader_;
};

// One kind pill: its word and its count; black on the white capsule when chosen.
class Pill final : public QAbstractButton {
public:
    Pill(std::optional<TrayItemKind> kind, Scheduler& scheduler, QWidget* parent)
        : QAbstractButton(parent)
        , kind_(kind)
        , scheduler_(scheduler)
        , label_(new IslandLabel({}, TrayPanel::pillLabel(kind), {kPillLabelSize, QFont::DemiBold}, this))
        , count_(new IslandLabel({}, QString(), {kPillCountSize, QFont::DemiBold, {}, true}, this))
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        label_->setAttribute(Qt::WA_TransparentForMouseEvents);
        count_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    std::optional<TrayItemKind> kind() const { return kind_; }

    void setCount(int count, Spring roll)
    {
        const QString text = QString::number(count);
        if (count_->text().isEmpty()) {
            count_->setText(text);
        } else {
            count_->rollText(text, scheduler_, roll);
        }
        setAccessibleName(label_->text() + QLatin1Char(' ') + text);
        setText(accessibleName());
    }

    void setChosen(bool chosen)
    {
        chosen_ = chosen;
        const QColor content = chosen ? QColor(Qt::black) : IslandTheme::white(0.85);
        label_->setColor(content);
        count_->setColor(withAlpha(content, 0.55));
    }
    bool isChosen() const { return chosen_; }

    QSize sizeHint() const override
    {
        const QSize label = label_->sizeHint();
        const QSize count = count_->sizeHint();
        return {int(std::ceil(2 * kPillInset + label.width() + kPillContentSpacing + count.width())),
                int(TrayActivityView::pillHeight)};
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const QSize label = label_->sizeHint();
        const QSize count = count_->sizeHint();
        label_->setGeometry(int(kPillInset), (height() - label.height()) / 2, label.width(), label.height());
        count_->setGeometry(int(kPillInset + label.width() + kPillContentSpacing), (height() - count.height()) / 2,
                            count.width(), count.height());
    }

    void paintEvent(QPaintEvent*) override
    {
        // The chosen pill's white capsule is the row's, so it can glide; the others have their own.
        if (chosen_) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(IslandTheme::white(0.08));
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }

private:
    std::optional<TrayItemKind> kind_;
    Scheduler& scheduler_;
    IslandLabel* label_;
    IslandLabel* count_;
    bool chosen_ = false;
};

// The pills in a row that scrolls sideways when it outgrows its width, with the white capsule
// of the chosen pill gliding between them.
class PillRow final : public QWidget {
public:
    PillRow(Scheduler& scheduler, QWidget* parent)
        : QWidget(parent)
        , scheduler_(scheduler)
        , frames_(scheduler, [this](double seconds) { return step(seconds); })
    {
    }

    std::function<void(std::optional<TrayItemKind>)> onTap;

    QList<QAbstractButton*> pills() const
    {
        QList<QAbstractButton*> shown;
        for (Pill* pill : pills_) shown.append(pill);
        return shown;
    }

    // Shows "All" and the pills of `kinds` with their counts, `chosen` under the capsule.
    // `glide` moves the capsule on `spring`; otherwise it jumps.
    void show(const QList<TrayItemKind>& kinds, const std::function<int(std::optional<TrayItemKind>)>& count,
              std::optional<TrayItemKind> chosen, bool glide, Spring spring)
    {
        QList<std::optional<TrayItemKind>> wanted{std::nullopt};
        for (TrayItemKind kind : kinds) wanted.append(kind);
        // Pills of kinds that went are dropped; new ones are made in kind order.
        QList<Pill*> next;
        for (const auto& kind : wanted) {
            const auto found =
                std::find_if(pills_.begin(), pills_.end(), [&](Pill* pill) { return pill->kind() == kind; });
            Pill* pill = found != pills_.end() ? *found : nullptr;
            if (!pill) {
                pill = new Pill(kind, scheduler_, this);
                connect(pill, &QAbstractButton::clicked, this, [this, kind] {
                    if (onTap) onTap(kind);
                });
                pill->show();
            }
            pill->setCount(count(kind), spring);
            pill->setChosen(pill->kind() == chosen);
            next.append(pill);
        }
        for (Pill* pill : pills_) {
            if (!next.contains(pill)) delete pill;
        }
        pills_ = next;
        layoutPills();
        moveCapsule(glide, spring);
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        layoutPills();
        moveCapsule(false, {});
    }

    void wheelEvent(QWheelEvent* event) override
    {
        const double room = std::max(0.0, contentWidth() - width());
        if (room <= 0) {
            event->ignore();
            return;
        }
        const QPointF delta = event->pixelDelta().isNull() ? QPointF(event->angleDelta()) / 4.0 : event->pixelDelta();
        const double along = std::abs(delta.x()) >= std::abs(delta.y()) ? delta.x() : delta.y();
        scroll_ = std::clamp(scroll_ - along, 0.0, room);
        layoutPills();
        moveCapsule(false, {});
        event->accept();
    }

    void paintEvent(QPaintEvent*) override
    {
        if (capsuleWidth_.value() <= 0) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(IslandTheme::primary());
        const QRectF capsule(capsuleX_.value() - scroll_, 0, capsuleWidth_.value(), height());
        painter.drawRoundedRect(capsule, height() / 2.0, height() / 2.0);
    }

private:
    double contentWidth() const
    {
        double width = 0;
        for (Pill* pill : pills_) width += pill->sizeHint().width() + kPillSpacing;
        return pills_.isEmpty() ? 0 : width - kPillSpacing;
    }

    void layoutPills()
    {
        double x = -scroll_;
        for (Pill* pill : pills_) {
            const int w = pill->sizeHint().width();
            pill->setGeometry(int(std::lround(x)), 0, w, height());
            x += w + kPillSpacing;
        }
    }

    void moveCapsule(bool glide, Spring spring)
    {
        const auto chosen = std::find_if(pills_.begin(), pills_.end(), [](Pill* pill) { return pill->isChosen(); });
        if (chosen == pills_.end()) return;
        const double x = (*chosen)->x() + scroll_;
        const double w = (*chosen)->width();
        if (glide && capsuleWidth_.value() > 0) {
            capsuleX_.animateTo(x, spring);
            capsuleWidth_.animateTo(w, spring);
            frames_.start();
        } else {
            capsuleX_.jumpTo(x);
            capsuleWidth_.jumpTo(w);
        }
        update();
    }

    bool step(double seconds)
    {
        capsuleX_.step(seconds);
        capsuleWidth_.step(seconds);
        update();
        return capsuleX_.isMoving() || capsuleWidth_.isMoving();
    }

    Scheduler& scheduler_;
    QList<Pill*> pills_;
    double scroll_ = 0;
    SpringAnimator capsuleX_;
    SpringAnimator capsuleWidth_;
    FrameTicker frames_;
};

// "Drop to stash": a dashed accent frame with the label in the middle, and under it why files
// of the drag can't go in, if any can't; it takes no clicks.
class DropOverlay final : public QWidget {
public:
    explicit DropOverlay(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(islandText("Drop to stash"));
    }

    // What the drag over the tray leaves out for its paths (FileDropController::unnamedPart()).
    void setUnnamed(const QStringList& unnamed)
    {
        unnamed_ = unnamed;
        setAccessibleDescription(unnamedFilesText(unnamed_, font(), std::numeric_limits<double>::infinity()));
        update();
    }
    QString note() const
    {
        return unnamedFilesText(unnamed_, IslandLabel::font(kOverlayNoteSize, QFont::Medium),
                                width() - 6 * kOverlayPadX);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);  // the line inside the edge
        QPainterPath shape;
        shape.addRoundedRect(frame, kOverlayRadius, kOverlayRadius);
        painter.fillPath(shape, withAlpha(IslandTheme::accent(), 0.06));
        QPen dashes(withAlpha(IslandTheme::accent(), 0.8), 2, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        dashes.setDashPattern({7.0 / 2, 6.0 / 2});  // in line widths
        dashes.setMiterLimit(10);
        painter.setPen(dashes);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);

        const QFont font = IslandLabel::font(kOverlayTextSize, QFont::DemiBold);
        const QFontMetricsF metrics(font);
        const QString text = islandText("Drop to stash");
        const double symbolSide = kOverlayTextSize * SymbolIcon::kEmPerFontSize;
        const double content = symbolSide + IslandLabel::spacing + metrics.horizontalAdvance(text);
        const double h = std::max(symbolSide, metrics.height());
        const QRectF capsule(width() / 2.0 - content / 2 - kOverlayPadX, height() / 2.0 - h / 2 - kOverlayPadY,
                             content + 2 * kOverlayPadX, h + 2 * kOverlayPadY);
        painter.setPen(Qt::NoPen);
        painter.setBrush(IslandTheme::black(0.75));
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        const double x = capsule.left() + kOverlayPadX;
        SymbolIcon::paint(painter, u"tray.and.arrow.down.fill",
                          QRectF(x, capsule.center().y() - symbolSide / 2, symbolSide, symbolSide), kOverlayTextSize,
                          IslandTheme::primary(), QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(IslandTheme::primary());
        painter.drawText(QRectF(x + symbolSide + IslandLabel::spacing, capsule.top(), content, capsule.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text);
        const QString left = note();
        if (left.isEmpty()) return;
        const QFont noteFont = IslandLabel::font(kOverlayNoteSize, QFont::Medium);
        const QFontMetricsF noteMetrics(noteFont);
        const double noteWidth = noteMetrics.horizontalAdvance(left);
        const QRectF plate(width() / 2.0 - noteWidth / 2 - kOverlayPadX, capsule.bottom() + kOverlayPadY,
                           noteWidth + 2 * kOverlayPadX, noteMetrics.height() + kOverlayPadY);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(plate, plate.height() / 2, plate.height() / 2);
        painter.setFont(noteFont);
        painter.setPen(IslandTheme::systemOrange());
        painter.drawText(plate, Qt::AlignCenter, left);
    }

private:
    QStringList unnamed_;
};

// The question before the tray is emptied, asked inside the island: "Clear all N items?" with
// Cancel and the destructive "Clear Tray".
class ClearConfirmation final : public QWidget {
public:
    ClearConfirmation(int count, QWidget* parent)
        : QWidget(parent)
        , title_(islandText("Clear all %1 items?").arg(count))
        , cancel_(new CardButton({}, islandText("Cancel"), IslandTheme::white(0.12), IslandTheme::primary(), this))
        , clear_(new CardButton(QStringLiteral("trash"), islandText("Clear Tray"), IslandTheme::systemRed(),
                                IslandTheme::primary(), this))
    {
        setAccessibleName(title_);
        setAutoFillBackground(false);
    }

    CardButton* cancelButton() const { return cancel_; }
    CardButton* clearButton() const { return clear_; }
    const QString& title() const { return title_; }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const QSize cancel = cancel_->sizeHint();
        const QSize clear = clear_->sizeHint();
        const int w = std::max(cancel.width(), clear.width()) + 12;
        const int gap = 10;
        const int top = height() / 2 + 6;
        cancel_->setGeometry(width() / 2 - gap / 2 - w, top, w, cancel.height());
        clear_->setGeometry(width() / 2 + gap / 2, top, w, clear.height());
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(IslandTheme::black(0.86));
        painter.drawRoundedRect(QRectF(rect()), kOverlayRadius, kOverlayRadius);
        const QFont font = IslandLabel::font(15, QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(IslandTheme::primary());
        const QRectF line(0, height() / 2.0 - 6 - QFontMetricsF(font).height() - 8, width(),
                          QFontMetricsF(font).height());
        painter.drawText(line, Qt::AlignCenter, title_);
    }

    // Presses beside the buttons stay here, away from the cards below.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void wheelEvent(QWheelEvent* event) override { event->accept(); }

private:
    QString title_;
    CardButton* cancel_;
    CardButton* clear_;
};

}  // namespace TrayActivityParts

using namespace TrayActivityParts;

TrayActivityView::TrayActivityView(TrayStore& tray, TrayThumbnails& thumbnails, FileDropController& drops,
                                   const FrontmostAppMonitor& front, const AppSettings& settings, Scheduler& scheduler,
                                   TrayActions actions, QWidget* parent)
    : QWidget(parent)
    , settings_(settings)
    , scheduler_(scheduler)
    , tray_(tray)
    , drops_(drops)
    , actions_(std::move(actions))
    , searchBox_(new SearchBox(this))
    , search_(static_cast<SearchBox*>(searchBox_)->edit())
    , badge_(new ShortcutBadge(this))
    , copyButton_(new CopyButton(this))
    , clearButton_(new SymbolButton(QStringLiteral("trash"), kTrashSymbolSize, IslandTheme::white(0.4), this))
    , pills_(new PillRow(scheduler, this))
    , day_(new CrossFadeLabel(
          {kDayTextSize, QFont::DemiBold, IslandTheme::white(0.4)}, scheduler,
          [this] { return Springs::reveal(animationSpeed()); }, this))
    , selectionGroup_(new QWidget(this))
    , selectionCount_(new IslandLabel({}, QString(), {kDayTextSize, QFont::DemiBold, IslandTheme::white(0.55), true},
                                      selectionGroup_))
    , clearSelection_(new SymbolButton(QStringLiteral("xmark.circle.fill"), kSelectionSymbolSize,
                                       IslandTheme::white(0.4), selectionGroup_))
    , selectionFader_(new Fader(*selectionGroup_, scheduler, [this] { return Springs::reveal(animationSpeed()); }))
    , carousel_(new TrayCarousel(thumbnails, scheduler, settings, this))
    , dropOverlay_(new DropOverlay(this))
    , dropFader_(new Fader(*dropOverlay_, scheduler, [this] { return Springs::reveal(animationSpeed()); }))
{
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    // Nothing is drawn under the strip but the island's body.
    OwnGround::markSolidBody(*this);
    // The panel holds the keyboard itself: a search field focused at rest would blink its caret
    // forever. Typing moves into the field.
    search_->setFocusPolicy(Qt::ClickFocus);
    // The chord's badge shows only where the chord works from any window (not on a Wayland
    // desktop that keeps keys from the app).
    badge_->setHidden(!actions_.chordHeard);

    clearButton_->setToolTip(islandText("Clear Tray"));
    clearButton_->setAccessibleName(islandText("Clear tray"));
    clearSelection_->setToolTip(islandText("Clear selection (Esc)"));
    clearSelection_->setAccessibleName(islandText("Clear selection"));

    connect(search_, &QLineEdit::textChanged, this, &TrayActivityView::setQuery);
    connect(copyButton_, &QAbstractButton::clicked, this, &TrayActivityView::copySelected);
    connect(clearButton_, &QAbstractButton::clicked, this, &TrayActivityView::askToClear);
    connect(clearSelection_, &QAbstractButton::clicked, this, &TrayActivityView::clearSelection);
    pills_->onTap = [this](std::optional<TrayItemKind> kind) { tapPill(kind); };

    carousel_->onCopy = [this](const TrayItem& item) { copy(item); };
    carousel_->onOpen = [this](const TrayItem& item) { tray_.open(item); };
    carousel_->onDelete = [this](const TrayItem& item) {
        QSet<QUuid> next = selection_;
        next.remove(item.id);
        setSelection(next);
        tray_.remove(item);
    };
    carousel_->onPin = [this](const TrayItem& item) { tray_.togglePin(item); };
    carousel_->onReveal = [this](const TrayItem& item) {
        if (item.filePath && actions_.reveal) actions_.reveal({QUrl::fromLocalFile(*item.filePath)});
    };
    carousel_->onAirDrop = [this](const TrayItem& item) {
        if (item.filePath && actions_.send) actions_.send({QUrl::fromLocalFile(*item.filePath)});
    };
    carousel_->canAirDrop = [this] { return actions_.canSend && actions_.canSend(); };
    carousel_->onFocusChange = [this](const std::optional<TrayItem>& item) {
        setFocusedDay(TrayPanel::dayLabel(item ? std::optional<QDateTime>(item->capturedAt) : std::nullopt,
                                          scheduler_.clock().wallNow()));
    };
    carousel_->onSelectionChange = [this](const QSet<QUuid>& selection) { setSelection(selection); };

    connect(&tray_, &TrayStore::itemsChanged, this, &TrayActivityView::refresh);
    // The strip's room for the cards' lift reaches under the day row, whose button stays on top.
    day_->raise();
    selectionGroup_->raise();

    // Shown: the pill that suits the app in front.
    const std::optional<FrontmostApp>& app = front.app();
    filter_ = TrayPanel::destinationFilter(app ? std::optional<QString>(app->bundleID) : std::nullopt, tray_.items(),
                                           filter_, query_);
    refresh();
}

TrayActivityView::~TrayActivityView() = default;

double TrayActivityView::animationSpeed() const { return settings_.animationSpeed(); }

QList<TrayItem> TrayActivityView::visibleItems() const
{
    return TrayPanel::visibleItems(tray_.items(), filter_, query_);
}

QString TrayActivityView::shownEmptyText() const
{
    return visibleItems().isEmpty() ? TrayPanel::emptyText(tray_.items(), query_) : QString();
}

bool TrayActivityView::isConfirmingClear() const { return confirmation_ != nullptr; }
QWidget* TrayActivityView::clearConfirmation() const { return confirmation_; }
QWidget* TrayActivityView::dropOverlay() const { return dropOverlay_; }

QList<QAbstractButton*> TrayActivityView::pills() const { return pills_->pills(); }

// ---- Following the tray and the controls ------------------------------------------------------

void TrayActivityView::refresh() { refreshWith(false); }

void TrayActivityView::refreshWith(bool glide)
{
    const QList<TrayItem>& items = tray_.items();
    const QList<TrayItem> visible = visibleItems();
    pills_->show(
        TrayPanel::pillKinds(items, query_),
        [&](std::optional<TrayItemKind> kind) { return TrayPanel::count(items, kind, query_); }, filter_, glide,
        Springs::settle(animationSpeed()));

    copyButton_->setText(islandText("Copy %1").arg(selection_.size()));
    copyButton_->setAccessibleName(copyButton_->text());
    copyButton_->setVisible(selection_.size() >= 2);
    clearButton_->setVisible(!items.isEmpty());
    selectionCount_->setText(islandText("%1 selected").arg(selection_.size()));
    selectionCount_->setAccessibleName(selectionCount_->text());
    selectionFader_->setShown(!selection_.isEmpty() && !visible.isEmpty());

    const bool listed = !visible.isEmpty();
    day_->setVisible(listed);
    carousel_->setVisible(listed);
    carousel_->setSelection(selection_);
    carousel_->setCopiedID(copiedID_);
    carousel_->setItems(visible);
    setAccessibleName(listed ? QString() : TrayPanel::emptyText(items, query_));
    if (confirmation_) confirmation_->setAccessibleName(islandText("Clear all %1 items?").arg(items.size()));
    place();
    update();
}

void TrayActivityView::setQuery(const QString& query)
{
    if (query == query_) return;
    query_ = query;
    if (search_->text() != query) search_->setText(query);
    refresh();
}

void TrayActivityView::tapPill(std::optional<TrayItemKind> kind)
{
    filter_ = kind;
    refreshWith(true);
    Haptics::tick();
}

void TrayActivityView::setSelection(const QSet<QUuid>& selection)
{
    if (selection == selection_) return;
    selection_ = selection;
    refresh();
}

void TrayActivityView::clearSelection() { setSelection({}); }

void TrayActivityView::copySelected()
{
    const QList<TrayItem> chosen = TrayPanel::itemsToCopy(visibleItems(), selection_);
    tray_.copyTogether(chosen);
    Haptics::tick();
    setSelection({});
}

void TrayActivityView::copy(const TrayItem& item)
{
    tray_.copyBack(item);
    Haptics::tick();
    copiedID_ = item.id;
    carousel_->setCopiedID(copiedID_);
    std::erase_if(flashEnds_, [](const TaskHandle& task) { return !task.isActive(); });
    flashEnds_.push_back(scheduler_.after(copiedFlash, [this, id = item.id] {
        if (copiedID_ != id) return;
        copiedID_.reset();
        carousel_->setCopiedID(copiedID_);
    }));
}

void TrayActivityView::askToClear()
{
    if (confirmation_ || tray_.items().isEmpty()) return;
    auto* question = new ClearConfirmation(int(tray_.items().size()), this);
    connect(question->cancelButton(), &QAbstractButton::clicked, this, &TrayActivityView::dismissClear);
    connect(question->clearButton(), &QAbstractButton::clicked, this, &TrayActivityView::confirmClear);
    confirmation_ = question;
    place();
    question->show();
    question->raise();
}

void TrayActivityView::confirmClear()
{
    if (!confirmation_) return;
    dismissClear();
    Haptics::tick();
    tray_.clear();
    setSelection({});
}

void TrayActivityView::dismissClear()
{
    if (!confirmation_) return;
    confirmation_->hide();
    confirmation_->deleteLater();
    confirmation_ = nullptr;
    setFocus(Qt::OtherFocusReason);
}

void TrayActivityView::setFocusedDay(const QString& day)
{
    if (day == focusedDay_) return;
    // The strip's first day comes with it; the days it scrolls to cross-fade.
    if (focusedDay_.isEmpty()) {
        day_->setTextNow(day);
    } else {
        day_->setText(day);
    }
    focusedDay_ = day;
    place();
}

void TrayActivityView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape) {
        const QString typed = event->text();
        if (!typed.isEmpty() && typed.at(0).isPrint() && !event->modifiers().testAnyFlags(Qt::ControlModifier)) {
            search_->setFocus(Qt::OtherFocusReason);
            QCoreApplication::sendEvent(search_, event);
            return;
        }
        QWidget::keyPressEvent(event);
        return;
    }
    if (confirmation_) {
        dismissClear();
    } else if (!selection_.isEmpty()) {
        clearSelection();
    } else {
        // Nothing to drop: the key goes on to whatever else handles it.
        event->ignore();
        return;
    }
    event->accept();
}

// ---- Drops ------------------------------------------------------------------------------------

void TrayActivityView::dragEnterEvent(QDragEnterEvent* event)
{
    // Each read asks the dragging program for the whole list again: once per drag is enough.
    draggedURLs_ = event->mimeData() && event->mimeData()->hasUrls() ? event->mimeData()->urls() : QList<QUrl>();
    if (!UriList::carriesFiles(*draggedURLs_)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // What nothing can name is told now, while it can still be dropped elsewhere.
    QStringList unnamed;
    for (const QUrl& url : *draggedURLs_) {
        if (const std::optional<QString> part = FileDropController::unnamedPart(url)) unnamed.append(*part);
    }
    dropOverlay_->setUnnamed(unnamed);
    setDropTargeted(true);
}

void TrayActivityView::dragMoveEvent(QDragMoveEvent* event)
{
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TrayActivityView::dragLeaveEvent(QDragLeaveEvent*)
{
    draggedURLs_.reset();
    setDropTargeted(false);
}

void TrayActivityView::dropEvent(QDropEvent* event)
{
    // Taken at once, whatever the drag holds; only its existing local files go into the tray.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    setDropTargeted(false);
    const QList<QUrl> urls = draggedURLs_ ? *draggedURLs_ : event->mimeData()->urls();
    draggedURLs_.reset();
    stash(urls);
}

void TrayActivityView::stash(const QList<QUrl>& urls)
{
    // Looked at as the island's drops are, aside in the app: a drop of thousands of files leaves
    // the panel answering. Dropped, they go into the tray even if the panel closes meanwhile.
    TrayStore& tray = tray_;
    drops_.checkDropped(urls, [&tray](const QList<QUrl>& files) {
        if (files.isEmpty()) return;
        tray.addFiles(files);
        Haptics::tick();
    });
}

void TrayActivityView::setDropTargeted(bool targeted)
{
    if (targeted == dropTargeted_) return;
    dropTargeted_ = targeted;
    dropOverlay_->raise();
    dropFader_->setShown(targeted);
}

// ---- Layout and drawing -----------------------------------------------------------------------

void TrayActivityView::resizeEvent(QResizeEvent*) { place(); }

void TrayActivityView::place()
{
    const double left = sideInset;
    const double right = width() - sideInset;

    // Header: search, badge, space, Copy N, trash.
    const double searchWidth = std::min(kSearchMaxWidth, std::max(0.0, right - left));
    searchBox_->setGeometry(QRectF(left, 0, searchWidth, headerHeight).toRect());
    const QSize badge = badge_->sizeHint();
    badge_->setGeometry(
        QRectF(left + searchWidth + kHeaderSpacing, (headerHeight - badge.height()) / 2, badge.width(), badge.height())
            .toRect());
    double x = right;
    if (clearButton_->isVisibleTo(this)) {
        x -= kTrashSide;
        clearButton_->setGeometry(QRectF(x, (headerHeight - kTrashSide) / 2, kTrashSide, kTrashSide).toRect());
        x -= kHeaderSpacing;
    }
    // "Copy N" is measured only while it shows: its face is one nothing else of the tray draws,
    // and measuring it would load that face each time the tray opens.
    if (copyButton_->isVisibleTo(this)) {
        const QSize copy = copyButton_->sizeHint();
        copyButton_->setGeometry(
            QRectF(x - copy.width(), (headerHeight - copy.height()) / 2, copy.width(), copy.height()).toRect());
    }

    pills_->setGeometry(QRectF(left, pillTop, right - left, pillHeight).toRect());

    // Day row: the day, space, and the selection's size with its clear button.
    day_->setGeometry(
        QRectF(left, dayRowTop, std::min<double>(day_->sizeHint().width(), right - left), dayRowHeight).toRect());
    const QSize count = selectionCount_->sizeHint();
    const double symbolSide = kSelectionSymbolSize * SymbolIcon::kEmPerFontSize;
    const double groupWidth = count.width() + kSelectionSpacing + symbolSide;
    selectionGroup_->setGeometry(QRectF(right - groupWidth, dayRowTop, groupWidth, dayRowHeight).toRect());
    selectionCount_->setGeometry(0, int((dayRowHeight - count.height()) / 2), count.width(), count.height());
    clearSelection_->setGeometry(
        QRectF(count.width() + kSelectionSpacing, (dayRowHeight - symbolSide) / 2, symbolSide, symbolSide).toRect());

    // The strip reaches past the panel's sides to the island's edges.
    carousel_->setGeometry(QRectF(0, carouselTop - TrayCarousel::topRoom, width(), TrayCarousel::height).toRect());

    dropOverlay_->setGeometry(
        QRectF(rect()).adjusted(kOverlayInset, kOverlayInset, -kOverlayInset, -kOverlayInset).toRect());
    if (confirmation_) confirmation_->setGeometry(rect());
}

void TrayActivityView::paintEvent(QPaintEvent*)
{
    const QString empty = shownEmptyText();
    if (empty.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = IslandLabel::font(kEmptyTextSize, QFont::Normal);
    painter.setFont(font);
    painter.setPen(IslandTheme::white(0.45));
    // Centred between the pills and the bottom margin.
    const double top = pillTop + pillHeight;
    const QRectF area(sideInset, top, width() - 2 * sideInset, height() - bottomInset - top);
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, empty);
}
