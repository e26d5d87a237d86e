#include "shell/tray/TrayCard.h"

#include "foundation/AppSettings.h"
#include "foundation/Haptics.h"
#include "foundation/Scheduler.h"
#include "shell/kit/FileTypeIcon.h"
#include "shell/kit/FrameTicker.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/SoftBlur.h"
#include "shell/kit/SymbolIcon.h"
#include "shell/kit/TextLines.h"
#include "tray/TrayItemLook.h"
#include "notifications/AppIconProvider.h"
#include "tray/TrayStore.h"
#include "tray/TrayThumbnails.h"
#include "shell/kit/IslandText.h"
#include "foundation/ByteCountText.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGraphicsEffect>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kShadowOpacity = 0.45;
constexpr double kShadowRadius = 9;
constexpr double kShadowDrop = 4;
constexpr double kButtonInset = 5;
constexpr double kButtonSpacing = 4;
constexpr double kFooterInset = 9;
constexpr double kFooterSpacing = 5;
// Below this a level counts as gone, so nothing is drawn for it.
constexpr double kVisible = 0.001;

QRectF cardRect() { return QRectF(0, 0, TrayCard::cardWidth, TrayCard::cardHeight); }

QPainterPath cardShape()
{
    QPainterPath path;
    path.addRoundedRect(cardRect(), TrayCard::cornerRadius, TrayCard::cornerRadius);
    return path;
}

QFont monospacedFont(double pixelSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(QFont::DemiBold);
    return font;
}

// The thumbnail filling `area` with its aspect kept; the clip crops what overflows.
void paintFilling(QPainter& painter, const QImage& image, const QRectF& area)
{
    const QSizeF size = image.deviceIndependentSize();
    if (size.isEmpty()) return;
    const double scale = std::max(area.width() / size.width(), area.height() / size.height());
    const QSizeF drawn = size * scale;
    const QRectF target(area.center().x() - drawn.width() / 2, area.center().y() - drawn.height() / 2, drawn.width(),
                        drawn.height());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    painter.restore();
}

// Width a symbol takes at a font size.
double symbolSide(double fontSize) { return fontSize * SymbolIcon::kEmPerFontSize; }

}  // namespace

// ---- Rules ---------------------------------------------------------------------------------

TrayCardBorder trayCardBorder(bool selected, bool copied, bool focused)
{
    const QColor accent = IslandTheme::accent();
    if (selected) {
        QColor color = accent;
        color.setAlphaF(0.75f);
        return {color, copied ? 2.0 : 1.5};
    }
    if (copied) return {accent, 2};
    if (focused) return {IslandTheme::white(0.38), 2};
    return {IslandTheme::white(0.16), 1};
}

TrayCardButtonTexts trayCardButtonTexts(const QString& symbol)
{
    if (symbol.contains(QLatin1String("star"))) return {islandText("Pin"), islandText("Pin item")};
    return {islandText("Remove"), islandText("Remove item")};
}

// ---- The lift ------------------------------------------------------------------------------

// Draws the card lifted while the pointer is over it (scaled about its centre, over a soft
// shadow) and at the strip's own scale and opacity; a card at rest paints itself directly.
class TrayCardLift final : public QGraphicsEffect {
public:
    void setLook(double scale, double shadow, double opacity)
    {
        if (scale == scale_ && shadow == shadow_ && opacity == opacity_) return;
        scale_ = scale;
        shadow_ = shadow;
        opacity_ = opacity;
        setEnabled(scale_ != 1 || shadow_ > kVisible || opacity_ < 1);
        update();
    }

protected:
    QRectF boundingRectFor(const QRectF& rect) const override
    {
        const double room = softBlurReach(kShadowRadius) + std::ceil(rect.width() * 0.05);
        return rect.adjusted(-room, -room, room, room + kShadowDrop);
    }

    void draw(QPainter* painter) override
    {
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        if (pixmap.isNull()) return;
        const QRectF source(offset, pixmap.deviceIndependentSize());
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        const QPointF centre = source.center();
        QTransform transform;
        transform.translate(centre.x(), centre.y());
        transform.scale(scale_, scale_);
        transform.translate(-centre.x(), -centre.y());
        painter->setTransform(transform, true);
        if (shadow_ > kVisible) {
            const qreal ratio = pixmap.devicePixelRatio();
            if (shadowImage_.isNull() || shadowImage_.devicePixelRatio() != ratio) {
                shadowImage_ = softShadow(cardRect().size(), TrayCard::cornerRadius, Qt::black, kShadowRadius, ratio);
            }
            const double reach = softBlurReach(kShadowRadius);
            painter->setOpacity(opacity_ * kShadowOpacity * std::min(shadow_, 1.0));
            painter->drawImage(source.topLeft() + QPointF(-reach, -reach + kShadowDrop), shadowImage_);
        }
        painter->setOpacity(opacity_);
        painter->drawPixmap(source.topLeft(), pixmap);
        painter->restore();
    }

private:
    double scale_ = 1;
    double shadow_ = 0;
    double opacity_ = 1;
    QImage shadowImage_;
};

// ---- The card ------------------------------------------------------------------------------

TrayCard::TrayCard(const TrayItem& item, TrayThumbnails& thumbnails, Scheduler& scheduler, const AppSettings& settings,
                   QWidget* parent)
    : QWidget(parent)
    , item_(item)
    , thumbnails_(thumbnails)
    , scheduler_(scheduler)
    , settings_(settings)
    , frames_(std::make_unique<FrameTicker>(scheduler, [this](double seconds) { return stepAnimations(seconds); }))
{
    setFixedSize(cardWidth, cardHeight);
    setAttribute(Qt::WA_Hover);
    lift_ = new TrayCardLift;
    lift_->setEnabled(false);
    setGraphicsEffect(lift_);

    auto* pin = new TrayCardHoverButton(item_.pinned ? QStringLiteral("star.fill") : QStringLiteral("star"), this);
    auto* remove = new TrayCardHoverButton(QStringLiteral("trash"), this);
    pinButton_ = pin;
    removeButton_ = remove;
    connect(pin, &QAbstractButton::clicked, this, [this] {
        Haptics::tick();
        emit pinRequested();
    });
    connect(remove, &QAbstractButton::clicked, this, [this] {
        Haptics::tick();
        emit deleteRequested();
    });
    const double top = kButtonInset;
    const double right = cardWidth - kButtonInset;
    remove->move(qRound(right - TrayCardHoverButton::side), qRound(top));
    pin->move(qRound(right - 2 * TrayCardHoverButton::side - kButtonSpacing), qRound(top));
    sourceIcon_ = TrayStore::sourceIconStatic(item_.sourceBundleID);
    connect(&AppIconProvider::instance(), &AppIconProvider::arrived, this, [this](const QString& key) {
        if (!item_.sourceBundleID || !AppIconProvider::isFor(key, *item_.sourceBundleID, {})) return;
        sourceIcon_ = TrayStore::sourceIconStatic(item_.sourceBundleID);
        update();
    });
    updateButtons();
    updateDescription();
}

TrayCard::~TrayCard() = default;

Spring TrayCard::spring() const { return Spring{0.7, 0.8}.scaled(settings_.animationSpeed()); }

void TrayCard::setItem(const TrayItem& item)
{
    const bool newPath = item.filePath != item_.filePath || item.id != item_.id;
    if (item.sourceBundleID != item_.sourceBundleID) sourceIcon_ = TrayStore::sourceIconStatic(item.sourceBundleID);
    item_ = item;
    face_ = QPixmap();
    static_cast<TrayCardHoverButton*>(pinButton_)
        ->setSymbol(item_.pinned ? QStringLiteral("star.fill") : QStringLiteral("star"));
    if (newPath) {
        thumbnail_.reset();
        loadedPath_.reset();
        if (isVisible()) loadThumbnail();
    }
    updateDescription();
    update();
}

void TrayCard::setFocused(bool focused)
{
    if (focused == focused_) return;
    focused_ = focused;
    update();
}

void TrayCard::setCopied(bool copied)
{
    if (copied == copied_) return;
    copied_ = copied;
    copiedLevel_.animateTo(copied ? 1 : 0, spring());
    if (copiedLevel_.isMoving()) frames_->start();
    updateButtons();
    updateDescription();
    update();
}

void TrayCard::setSelected(bool selected)
{
    if (selected == selected_) return;
    selected_ = selected;
    selectedLevel_.animateTo(selected ? 1 : 0, spring());
    if (selectedLevel_.isMoving()) frames_->start();
    updateDescription();
    update();
}

void TrayCard::setHovering(bool hovering)
{
    if (hovering == hovering_) return;
    hovering_ = hovering;
    hoverLevel_.animateTo(hovering ? 1 : 0, spring());
    if (hoverLevel_.isMoving()) frames_->start();
    updateButtons();
    updateLift();
}

void TrayCard::setPresence(double scale, double opacity)
{
    presenceScale_ = scale;
    presenceOpacity_ = opacity;
    updateLift();
}

bool TrayCard::isAnimating() const
{
    return hoverLevel_.isMoving() || copiedLevel_.isMoving() || selectedLevel_.isMoving() || buttonsLevel_.isMoving();
}

bool TrayCard::stepAnimations(double seconds)
{
    hoverLevel_.step(seconds);
    copiedLevel_.step(seconds);
    selectedLevel_.step(seconds);
    buttonsLevel_.step(seconds);
    updateLift();
    const double buttons = std::clamp(buttonsLevel_.value(), 0.0, 1.0);
    for (QAbstractButton* button : {pinButton_, removeButton_}) {
        static_cast<TrayCardHoverButton*>(button)->setOpacity(buttons);
        button->setVisible(buttons > kVisible);
    }
    update();
    return isAnimating();
}

void TrayCard::updateButtons()
{
    buttonsLevel_.animateTo(showsHoverButtons() ? 1 : 0, spring());
    if (buttonsLevel_.isMoving()) frames_->start();
    pinButton_->setEnabled(showsHoverButtons());
    removeButton_->setEnabled(showsHoverButtons());
    const bool anyShown = buttonsLevel_.value() > kVisible || showsHoverButtons();
    pinButton_->setVisible(anyShown && isVisible());
    removeButton_->setVisible(anyShown && isVisible());
}

void TrayCard::updateLift()
{
    const double level = hoverLevel_.value();
    lift_->setLook(presenceScale_ * (1 + (hoverScale - 1) * level), std::max(level, 0.0), presenceOpacity_);
}

QString TrayCard::timeText() const
{
    return TrayItemLook::relativeTime(item_.capturedAt, scheduler_.clock().wallNow());
}

QString TrayCard::sizeText() const
{
    // A folder's entry has a size of its own that says nothing of what the folder holds.
    if (item_.folder) return islandText("Folder");
    return TrayItemLook::showsSize(item_) ? byteCountText(item_.byteSize) : QString();
}

void TrayCard::updateDescription()
{
    QString name = item_.folder ? islandText("Folder") : label(item_.kind);
    switch (item_.kind) {
    case TrayItemKind::link: name += QStringLiteral(": ") + TrayItemLook::domain(item_.text); break;
    case TrayItemKind::text:
    case TrayItemKind::color: name += QStringLiteral(": ") + item_.text.value_or(QString()).left(80); break;
    case TrayItemKind::file: name += QStringLiteral(": ") + TrayItemLook::fileName(item_.filePath); break;
    default:
        if (item_.filePath) name += QStringLiteral(": ") + TrayItemLook::fileName(item_.filePath);
        break;
    }
    if (item_.pinned) name += QStringLiteral(", ") + islandText("pinned");
    if (selected_) name += QStringLiteral(", ") + islandText("selected");
    if (copied_) name += QStringLiteral(", ") + islandText("Copied");
    setAccessibleName(name);
}

bool TrayCard::wantsThumbnail() const
{
    return item_.filePath && (item_.kind == TrayItemKind::image || item_.kind == TrayItemKind::screenshot ||
                              item_.kind == TrayItemKind::screenRecording);
}

void TrayCard::loadThumbnail()
{
    if (!wantsThumbnail() || loadedPath_ == item_.filePath) return;
    const QString path = *item_.filePath;
    loadedPath_ = path;
    thumbnails_.load(path, this, [this, path](const std::optional<QImage>& image) {
        if (item_.filePath != path || !image) return;
        thumbnail_ = image;
        face_ = QPixmap();
        update();
    });
}

void TrayCard::showEvent(QShowEvent*)
{
    loadThumbnail();
    updateButtons();
}

void TrayCard::enterEvent(QEnterEvent*) { setHovering(true); }

void TrayCard::leaveEvent(QEvent*) { setHovering(false); }

void TrayCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, face());
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    paintBadge(painter);
}

const QPixmap& TrayCard::face()
{
    const qreal ratio = devicePixelRatioF();
    const QString time = timeText();
    const double selected = selectedLevel_.value();
    // The border too: a card's outline stroked on every paint would hand its rows to Qt's
    // thread pool each time.
    const TrayCardBorder border = trayCardBorder(selected_, copied_, focused_);
    if (!face_.isNull() && face_.devicePixelRatio() == ratio && time == faceTime_ && selected == faceSelected_ &&
        border == faceBorder_ && selected_ == faceTinted_) {
        return face_;
    }
    face_ = QPixmap((QSizeF(cardWidth, cardHeight) * ratio).toSize());
    face_.setDevicePixelRatio(ratio);
    face_.fill(Qt::transparent);
    faceTime_ = time;
    faceSelected_ = selected;
    faceBorder_ = border;
    faceTinted_ = selected_;

    QPainter painter(&face_);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QPainterPath shape = cardShape();
    painter.setClipPath(shape);
    painter.fillPath(shape, IslandTheme::white(0.07));
    const QRectF content(0, 0, cardWidth, cardHeight - footerHeight);
    painter.save();
    painter.setClipRect(content, Qt::IntersectClip);
    paintContent(painter, content);
    painter.restore();
    paintFooter(painter, QRectF(0, cardHeight - footerHeight, cardWidth, footerHeight));

    painter.setClipping(false);
    if (selected_) {
        QColor tint = IslandTheme::accent();
        tint.setAlphaF(0.08f);
        painter.fillPath(shape, tint);
    }
    const double half = border.width / 2;
    painter.setPen(QPen(border.color, border.width));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(cardRect().adjusted(half, half, -half, -half), cornerRadius - half, cornerRadius - half);
    return face_;
}

void TrayCard::paintContent(QPainter& painter, const QRectF& area)
{
    const auto font = [](double size, QFont::Weight weight) { return IslandLabel::font(size, weight); };
    switch (item_.kind) {
    case TrayItemKind::text: {
        painter.setPen(IslandTheme::white(0.85));
        TextLines::paint(painter, area.adjusted(10, 10, -10, -10), item_.text.value_or(QString()),
                         font(10, QFont::Normal), 7, Qt::AlignLeft);
        break;
    }
    case TrayItemKind::link: {
        const QRectF box = area.adjusted(10, 10, -10, -10);
        double y = box.top();
        SymbolIcon::paint(painter, u"link", QRectF(box.left(), y, symbolSide(15), symbolSide(15)), 15,
                          tint(TrayItemKind::link), QFont::DemiBold);
        y += symbolSide(15) + 6;
        const QFont domainFont = font(11, QFont::DemiBold);
        const QFontMetricsF domainMetrics(domainFont);
        painter.setFont(domainFont);
        painter.setPen(IslandTheme::primary());
        painter.drawText(QRectF(box.left(), y, box.width(), domainMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         domainMetrics.elidedText(TrayItemLook::domain(item_.text), Qt::ElideRight, box.width()));
        y += domainMetrics.height() + 6;
        painter.setPen(IslandTheme::white(0.45));
        // An address has no words to keep whole: it runs on from line to line.
        TextLines::paint(painter, QRectF(box.left(), y, box.width(), box.bottom() - y), item_.text.value_or(QString()),
                         font(10, QFont::Normal), 3, Qt::AlignLeft, QTextOption::WrapAnywhere);
        break;
    }
    case TrayItemKind::color: {
        painter.fillRect(area, TrayItemLook::swatchColor(item_.text));
        const QFont hexFont = monospacedFont(11);
        const QFontMetricsF metrics(hexFont);
        const QRectF box = area.adjusted(8, 8, -8, -8);
        painter.setFont(hexFont);
        painter.setPen(TrayItemLook::swatchIsLight(item_.text) ? Qt::black : Qt::white);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignBottom,
                         metrics.elidedText(item_.text.value_or(QString()), Qt::ElideRight, box.width()));
        break;
    }
    case TrayItemKind::image:
    case TrayItemKind::screenshot:
        if (thumbnail_) {
            paintFilling(painter, *thumbnail_, area);
        } else {
            SymbolIcon::paint(painter, TrayItemLook::kindSymbol(item_.kind), area, 20, IslandTheme::white(0.3));
        }
        break;
    case TrayItemKind::file: {
        const QFont nameFont = font(10, QFont::Medium);
        const QString name = TrayItemLook::fileName(item_.filePath);
        const double textWidth = area.width() - 16;
        const double textHeight = TextLines::height(name, nameFont, textWidth, 2);
        std::optional<QImage> icon;
        if (item_.folder) {
            icon = FileTypeIcon::forFolder(38, devicePixelRatioF());
        } else if (item_.filePath) {
            icon = FileTypeIcon::forFile(*item_.filePath, 38, devicePixelRatioF());
        }
        const bool hasIcon = item_.filePath.has_value();
        const double columnHeight = (hasIcon ? 38 + 6 : 0) + textHeight;
        double y = area.center().y() - columnHeight / 2;
        if (hasIcon) {
            const QRectF iconBox(area.center().x() - 19, y, 38, 38);
            if (icon) {
                const QSizeF fitted = icon->deviceIndependentSize().scaled(iconBox.size(), Qt::KeepAspectRatio);
                painter.drawImage(QRectF(iconBox.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted),
                                  *icon);
            } else {
                SymbolIcon::paint(painter, item_.folder ? u"folder" : u"doc.fill", iconBox, 26,
                                  tint(TrayItemKind::file));
            }
            y += 38 + 6;
        }
        painter.setPen(IslandTheme::white(0.85));
        TextLines::paint(painter, QRectF(area.left() + 8, y, textWidth, textHeight), name, nameFont, 2,
                         Qt::AlignHCenter);
        break;
    }
    case TrayItemKind::screenRecording: {
        if (thumbnail_) {
            paintFilling(painter, *thumbnail_, area);
        } else {
            painter.fillRect(area, IslandTheme::black(0.5));
        }
        const QRectF play(area.center().x() - symbolSide(26) / 2, area.center().y() - symbolSide(26) / 2,
                          symbolSide(26), symbolSide(26));
        static const QImage shadow = [] {
            const double reach = softBlurReach(3);
            QImage image(QSize(qCeil(symbolSide(26) + 2 * reach), qCeil(symbolSide(26) + 2 * reach)),
                         QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter shape(&image);
            shape.setRenderHint(QPainter::Antialiasing);
            SymbolIcon::paint(shape, u"play.circle.fill", QRectF(reach, reach, symbolSide(26), symbolSide(26)), 26,
                              Qt::black);
            shape.end();
            return softBlurred(image, 3);
        }();
        const double reach = softBlurReach(3);
        painter.save();
        painter.setOpacity(0.5);
        painter.drawImage(play.topLeft() - QPointF(reach, reach), shadow);
        painter.restore();
        SymbolIcon::paint(painter, u"play.circle.fill", play, 26, IslandTheme::white(0.9));
        break;
    }
    }
}

void TrayCard::paintFooter(QPainter& painter, const QRectF& area)
{
    painter.fillRect(area, IslandTheme::black(0.45));
    double x = area.left() + kFooterInset;
    const double right = area.right() - kFooterInset;
    const double middle = area.center().y();

    if (item_.pinned) {
        SymbolIcon::paint(painter, u"star.fill", QRectF(x, area.top(), symbolSide(8), area.height()), 8,
                          IslandTheme::systemYellow(), QFont::DemiBold);
        x += symbolSide(8) + kFooterSpacing;
    }

    // The check disc while selected, else the source app's icon, else the kind's symbol; the
    // disc grows in from half its size as it fades in.
    const double selected = std::clamp(selectedLevel_.value(), 0.0, 1.0);
    const double disc = 12;
    const std::optional<QImage>& icon = sourceIcon_;
    const double markWidth = std::max(selected > kVisible ? disc : 0.0, icon ? 13.0 : symbolSide(8));
    if (selected < 1 - kVisible) {
        painter.save();
        painter.setOpacity(1 - selected);
        if (icon) {
            const QSizeF fitted = icon->deviceIndependentSize().scaled(QSizeF(13, 13), Qt::KeepAspectRatio);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(x, middle - fitted.height() / 2, fitted.width(), fitted.height()), *icon);
        } else {
            SymbolIcon::paint(painter, TrayItemLook::kindSymbol(item_.kind),
                              QRectF(x, area.top(), symbolSide(8), area.height()), 8, tint(item_.kind),
                              QFont::DemiBold);
        }
        painter.restore();
    }
    if (selected > kVisible) {
        const double side = disc * (0.5 + 0.5 * selected);
        const QRectF circle(x + (disc - side) / 2, middle - side / 2, side, side);
        painter.save();
        painter.setOpacity(selected);
        painter.setPen(Qt::NoPen);
        painter.setBrush(IslandTheme::accent());
        painter.drawEllipse(circle);
        SymbolIcon::paint(painter, u"checkmark", circle, 7 * (0.5 + 0.5 * selected), Qt::black, QFont::Bold);
        painter.restore();
    }
    x += markWidth + kFooterSpacing;

    const QFont small = IslandLabel::font(10, QFont::Normal);
    const QFontMetricsF metrics(small);
    painter.setFont(small);
    painter.setPen(IslandTheme::white(0.4));
    const QString size = sizeText();
    double sizeWidth = 0;
    if (!size.isEmpty()) {
        sizeWidth = metrics.horizontalAdvance(size);
        painter.drawText(QRectF(right - sizeWidth, area.top(), sizeWidth, area.height()),
                         Qt::AlignRight | Qt::AlignVCenter, size);
    }
    const double timeRoom = right - x - (sizeWidth > 0 ? sizeWidth + kFooterSpacing : 0);
    if (timeRoom > 0) {
        painter.drawText(QRectF(x, area.top(), timeRoom, area.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(timeText(), Qt::ElideRight, timeRoom));
    }
}

void TrayCard::paintBadge(QPainter& painter)
{
    const double level = copiedLevel_.value();
    if (level <= kVisible) return;
    const QFont font = IslandLabel::font(11, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const QString text = islandText("Copied");
    const double textWidth = metrics.horizontalAdvance(text);
    const double width = symbolSide(11) + 4 + textWidth + 20;
    const double height = std::max(metrics.height(), symbolSide(11)) + 10;
    const QRectF badge(cardWidth / 2.0 - width / 2, cardHeight / 2.0 - height / 2, width, height);

    painter.save();
    const QPointF centre = badge.center();
    painter.translate(centre);
    const double scale = std::max(level, 0.00001);
    painter.scale(scale, scale);
    painter.translate(-centre);
    painter.setOpacity(std::clamp(level, 0.0, 1.0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(IslandTheme::accent());
    painter.drawRoundedRect(badge, height / 2, height / 2);
    const QRectF inner = badge.adjusted(10, 5, -10, -5);
    SymbolIcon::paint(painter, u"checkmark", QRectF(inner.left(), inner.top(), symbolSide(11), inner.height()), 11,
                      Qt::black, QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(inner.left() + symbolSide(11) + 4, inner.top(), textWidth + 1, inner.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.restore();
}

// ---- Hover button --------------------------------------------------------------------------

TrayCardHoverButton::TrayCardHoverButton(const QString& symbol, QWidget* parent)
    : QAbstractButton(parent)
{
    setFixedSize(side, side);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSymbol(symbol);
}

void TrayCardHoverButton::setSymbol(const QString& symbol)
{
    if (symbol == symbol_) return;
    symbol_ = symbol;
    const TrayCardButtonTexts texts = trayCardButtonTexts(symbol_);
    setToolTip(texts.tooltip);
    setAccessibleName(texts.accessibleName);
    update();
}

void TrayCardHoverButton::setOpacity(double opacity)
{
    if (opacity == opacity_) return;
    opacity_ = opacity;
    update();
}

void TrayCardHoverButton::paintEvent(QPaintEvent*)
{
    if (opacity_ <= kVisible) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(IslandTheme::black(0.6));
    painter.drawEllipse(QRectF(0, 0, side, side));
    SymbolIcon::paint(painter, symbol_, QRectF(0, 0, side, side), 10, Qt::white, QFont::DemiBold);
}
