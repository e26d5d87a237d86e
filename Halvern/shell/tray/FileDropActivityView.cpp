#include "shell/tray/FileDropActivityView.h"

#include "foundation/AppSettings.h"
#include "shell/kit/CardButton.h"
#include "shell/kit/FileIcon.h"
#include "shell/kit/IslandLabel.h"
#include "shell/island/IslandHost.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/SoftBlur.h"
#include "tray/AirDropService.h"
#include "tray/CloudShareService.h"
#include "tray/TrayThumbnails.h"
#include "shell/kit/IslandText.h"
#include "foundation/ByteCountText.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <limits>

using Zone = FileDropController::Zone;

namespace {

constexpr double kBottom = 14;
constexpr double kHeaderSpacing = 12;
constexpr double kTitleSize = 15;
constexpr double kSummarySize = 11;
constexpr double kTitleSpacing = 2;
constexpr double kRowSpacing = 10;
// Room at the row's ends for a lit zone, which grows beyond its place.
constexpr double kZoneRowInset = 6;
// Between the thumbnails and the island's ⋯ button when they would meet.
constexpr double kMenuClearance = 6;
constexpr double kStackStartScale = 0.6;
constexpr double kTileRadius = 9;
constexpr double kTileInset = 5;
constexpr double kShadowRadius = 5;
constexpr double kShadowOffset = 2;
constexpr double kMoreLabelSize = 10;
constexpr double kMoreLabelInset = 16;

// The old text fading out as the new one fades in, unless they are the same.
void drawCrossFade(QPainter& painter, const QRectF& line, const QString& before, const QString& now, double progress,
                   Qt::TextElideMode elide)
{
    const QFontMetricsF metrics(painter.font());
    const auto draw = [&](const QString& text, double opacity) {
        if (opacity <= 0 || text.isEmpty()) return;
        painter.save();
        painter.setOpacity(painter.opacity() * opacity);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(text, elide, line.width()));
        painter.restore();
    };
    const double p = std::clamp(progress, 0.0, 1.0);
    if (before == now) {
        draw(now, 1);
        return;
    }
    draw(before, 1 - p);
    draw(now, p);
}

}  // namespace

namespace {

QFont moreLabelFont() { return IslandLabel::font(kMoreLabelSize, QFont::Bold); }

// How wide the stack is for `count` files.
double stackWidth(int count)
{
    if (count <= 0) return 0;
    const int tiles = std::min(count, ThumbStack::maxTiles);
    double width = ThumbStack::tileSide + (tiles - 1) * (ThumbStack::tileSide - ThumbStack::overlap);
    const QString more = ThumbStack::moreLabel(count);
    if (!more.isEmpty()) width += kMoreLabelInset + QFontMetricsF(moreLabelFont()).horizontalAdvance(more);
    return width;
}

}  // namespace

// ---- The card ------------------------------------------------------------------------------------

FileDropActivityView::FileDropActivityView(FileDropController& drops, AirDropService& airDrop,
                                           CloudShareService& cloudShare, TrayThumbnails& thumbnails,
                                           AppSettings& settings, Scheduler& scheduler, FileDropActions actions,
                                           QWidget* parent)
    : QWidget(parent)
    , airDrop_(airDrop)
    , cloudShare_(cloudShare)
    , thumbnails_(thumbnails)
    , settings_(settings)
    , scheduler_(scheduler)
    , actions_(std::move(actions))
    , drops_(&drops)
    , zones_{DropZone(dropZoneSpecs()[0]), DropZone(dropZoneSpecs()[1]), DropZone(dropZoneSpecs()[2])}
    , ticker_(scheduler, [this](double seconds) { return step(seconds); })
{
    const std::array<DropZoneSpec, 3> specs = dropZoneSpecs();
    const std::array<QString, 3> buttonTitles{islandText("Send to device"), islandText("Copy Link"),
                                              islandText("Add to Tray")};
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const bool prominent = specs[i].kind == Zone::airDrop;
        auto* button = new CardButton(specs[i].symbol, buttonTitles[i],
                                      prominent ? IslandTheme::accentBlue() : IslandTheme::white(0.12),
                                      IslandTheme::primary(), this);
        button->setAccessibleName(buttonTitles[i]);
        const Zone kind = specs[i].kind;
        connect(button, &CardButton::clicked, this, [this, kind] {
            if (drops_) drops_->runZone(kind);
        });
        buttonFades_[i] = new QGraphicsOpacityEffect(button);
        button->setGraphicsEffect(buttonFades_[i]);
        button->hide();
        buttons_[i] = button;
    }

    connect(&drops, &FileDropController::pendingURLsChanged, this, [this] { followFiles(true); });
    connect(&drops, &FileDropController::draggingPreviewURLsChanged, this, [this] { followFiles(false); });
    connect(&drops, &FileDropController::unnamedFilesChanged, this, [this] {
        setAccessibleDescription(spokenSummary());
        update();
    });
    connect(&drops, &FileDropController::activeZoneChanged, this, &FileDropActivityView::followZones);
    connect(&drops, &FileDropController::absorbingZoneChanged, this, &FileDropActivityView::followZones);
    connect(&airDrop_, &AirDropService::nearbyChanged, this, &FileDropActivityView::followOffers);
    connect(&settings, &AppSettings::cloudShareClientIDChanged, this, &FileDropActivityView::followOffers);
    connect(&settings, &AppSettings::cloudShareClientSecretChanged, this, &FileDropActivityView::followOffers);
    canSend_ = airDrop_.canSend();
    canShare_ = cloudShare_.clientConfigured();

    // The card opens as it is: no animation for what was already there.
    pending_ = !drops.pendingURLs().isEmpty();
    files_ = pending_ ? drops.pendingURLs() : drops.draggingPreviewURLs();
    title_ = oldTitle_ = fileDropTitle(pending_);
    summary_ = oldSummary_ = fileDropSummary(files_, drops.byteSize(files_));
    setAccessibleName(title_);
    setAccessibleDescription(spokenSummary());
    zoneRow_.jumpTo(pending_ ? 0 : 1);
    if (!files_.isEmpty()) {
        setThumbs(files_);
        thumbPresence_.jumpTo(1);
    }
    for (DropZone& zone : zones_) zone.follow(drops.activeZone(), drops.absorbingZone(), settings_.animationSpeed());
    followIsland();
    placeButtons();
}

FileDropActivityView::~FileDropActivityView() { withdrawFrames(); }

bool FileDropActivityView::isZoneShown(int index) const
{
    switch (zones_[std::size_t(index)].spec().kind) {
    case Zone::airDrop: return canSend_;
    case Zone::link: return canShare_;
    case Zone::tray: return true;
    }
    return true;
}

int FileDropActivityView::slotOf(int index) const
{
    int slot = 0;
    for (int i = 0; i < index; ++i) slot += isZoneShown(i) ? 1 : 0;
    return slot;
}

int FileDropActivityView::shownZoneCount() const { return slotOf(int(zones_.size())); }

QRectF FileDropActivityView::zoneRect(int index) const
{
    const int count = std::max(1, shownZoneCount());
    const double share = std::max(0.0, (width() - 2 * kZoneRowInset - (count - 1) * kRowSpacing) / count);
    return {kZoneRowInset + slotOf(index) * (share + kRowSpacing), height() - kBottom - DropZone::height, share,
            DropZone::height};
}

void FileDropActivityView::followOffers()
{
    const bool canSend = airDrop_.canSend();
    const bool canShare = cloudShare_.clientConfigured();
    if (canSend == canSend_ && canShare == canShare_) return;
    canSend_ = canSend;
    canShare_ = canShare;
    // The zones move to their new places: their frames go with them, the hidden one's away.
    withdrawFrames();
    reportFrames();
    placeButtons();
    update();
}

bool FileDropActivityView::zonesLive() const { return drops_ && isVisible() && !retired_ && !pending_ && onCard(); }

void FileDropActivityView::followFiles(bool fromPending)
{
    if (!drops_) return;
    const double speed = settings_.animationSpeed();
    const bool pending = !drops_->pendingURLs().isEmpty();
    const QList<QUrl> files = pending ? drops_->pendingURLs() : drops_->draggingPreviewURLs();
    // Waiting files come and go on the card's settling spring, the dragged ones' preview a little
    // quicker.
    const Spring spring = fromPending ? Springs::settle(speed) : Springs::dropZone(speed);
    const bool pendingChanged = pending != pending_;
    pending_ = pending;
    if (files != files_) {
        files_ = files;
        thumbPresence_.animateTo(files_.isEmpty() ? 0 : 1, spring);
        if (!files_.isEmpty()) setThumbs(files_);
    }
    setTexts(fileDropTitle(pending_), fileDropSummary(files_, drops_->byteSize(files_)), spring);
    if (pendingChanged) {
        zoneRow_.animateTo(pending_ ? 0 : 1, Springs::settle(speed));
        if (pending_) {
            withdrawFrames();
        } else {
            enterZones();
            reportFrames();
        }
        placeButtons();
    }
    ticker_.start();
    update();
}

void FileDropActivityView::followZones()
{
    if (!drops_) return;
    for (DropZone& zone : zones_)
        zone.follow(drops_->activeZone(), drops_->absorbingZone(), settings_.animationSpeed());
    ticker_.start();
    update();
}

void FileDropActivityView::followIsland()
{
    // The card may be built just before the island presents it (the activity is chosen first).
    if (onCard()) {
        presented_ = true;
        reportFrames();
        return;
    }
    // Once the island leaves the file-drop card, this card only fades away: its zones are no
    // longer targets, even should a new file-drop card open while it is still fading.
    if (!presented_ || retired_) return;
    retired_ = true;
    withdrawFrames();
}

bool FileDropActivityView::onCard() const { return actions_.shown && actions_.shown(); }

QString FileDropActivityView::spokenSummary() const
{
    const QString left =
        drops_ ? unnamedFilesText(drops_->unnamedFiles(), font(), std::numeric_limits<double>::infinity()) : QString();
    return left.isEmpty() ? summary_ : summary_ + QStringLiteral(" · ") + left;
}

QString FileDropActivityView::note() const
{
    if (!drops_) return {};
    const double stack = thumbs_.empty() ? 0 : stackWidth(thumbCount_);
    const double textWidth = std::max(0.0, headerRight() - (stack > 0 ? stack + kHeaderSpacing : 0));
    return unnamedFilesText(drops_->unnamedFiles(), IslandLabel::font(kSummarySize, QFont::Normal), textWidth);
}

void FileDropActivityView::setTexts(const QString& title, const QString& summary, Spring spring)
{
    if (title == title_ && summary == summary_) return;
    oldTitle_ = title_;
    oldSummary_ = summary_;
    title_ = title;
    summary_ = summary;
    setAccessibleName(title_);
    setAccessibleDescription(spokenSummary());
    textFade_.jumpTo(0);
    textFade_.animateTo(1, spring);
}

void FileDropActivityView::setThumbs(const QList<QUrl>& urls)
{
    thumbCount_ = int(urls.size());
    std::vector<FileThumb> thumbs;
    for (const QUrl& url : urls.first(std::min<qsizetype>(urls.size(), ThumbStack::maxTiles))) {
        // A file already shown keeps its tile and picture.
        const auto kept =
            std::find_if(thumbs_.begin(), thumbs_.end(), [&](const FileThumb& t) { return t.url == url; });
        thumbs.push_back(kept != thumbs_.end() ? *kept : FileThumb{url, std::nullopt});
    }
    thumbs_ = std::move(thumbs);
    for (const FileThumb& thumb : thumbs_) {
        if (!thumb.thumbnail) loadThumbnail(thumb.url);
    }
}

void FileDropActivityView::loadThumbnail(const QUrl& url)
{
    // Pictures show themselves; every other file its icon.
    const QString path = url.toLocalFile();
    if (path.isEmpty() || !FileIcon::isImage(path)) return;
    thumbnails_.load(path, this, [this, url](const std::optional<QImage>& image) {
        if (!image) return;  // the icon stays
        for (FileThumb& thumb : thumbs_) {
            if (thumb.url == url) thumb.thumbnail = image;
        }
        update();
    });
}

void FileDropActivityView::enterZones()
{
    // The zones pop in one after the other, each its stagger after the one before.
    const double speed = settings_.animationSpeed();
    for (std::size_t i = 0; i < zones_.size(); ++i) {
        zones_[i].hide();
        entrances_[i] = scheduler_.after(slotOf(int(i)) * DropZone::entranceStagger, [this, i, speed] {
            zones_[i].enter(speed);
            ticker_.start();
        });
    }
}

void FileDropActivityView::reportFrames()
{
    if (!zonesLive()) return;
    for (int i = 0; i < int(zones_.size()); ++i) {
        if (!isZoneShown(i)) continue;
        const std::optional<QRectF> frame = IslandHost::islandFrame(*this, zoneRect(i));
        if (!frame) continue;
        drops_->setZoneFrame(zones_[i].spec().kind, *frame);
        reported_ = true;
    }
}

void FileDropActivityView::withdrawFrames()
{
    if (!reported_ || !drops_) return;
    reported_ = false;
    for (const DropZone& zone : zones_) drops_->removeZoneFrame(zone.spec().kind);
}

void FileDropActivityView::watchAncestors()
{
    // The zones' place in the island changes whenever anything between them and the island
    // moves or is resized, the island's own growth included.
    for (const QPointer<QWidget>& widget : watched_) {
        if (widget) widget->removeEventFilter(this);
    }
    watched_.clear();
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        ancestor->installEventFilter(this);
        watched_.append(ancestor);
        if (qobject_cast<IslandHost*>(ancestor)) break;
    }
}

bool FileDropActivityView::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) reportFrames();
    return false;
}

void FileDropActivityView::showEvent(QShowEvent*)
{
    watchAncestors();
    if (!pending_) enterZones();
    reportFrames();
}

void FileDropActivityView::hideEvent(QHideEvent*)
{
    withdrawFrames();
    for (TaskHandle& entrance : entrances_) entrance.cancel();
}

void FileDropActivityView::resizeEvent(QResizeEvent*)
{
    placeButtons();
    reportFrames();
}

void FileDropActivityView::placeButtons()
{
    // The buttons rise from the bottom edge as the zones fade, and sink away as they return.
    const double presence = std::clamp(1 - zoneRow_.value(), 0.0, 1.0);
    const int count = std::max(1, shownZoneCount());
    const double share = std::max(0.0, (width() - (count - 1) * kRowSpacing) / count);
    const double rest = height() - kBottom - CardButton::height;
    const double top = rest + (1 - presence) * (CardButton::height + kBottom);
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setGeometry(
            QRectF(slotOf(int(i)) * (share + kRowSpacing), top, share, CardButton::height).toRect());
        buttonFades_[i]->setOpacity(presence);
        buttons_[i]->setVisible(presence > 0.01 && isZoneShown(int(i)));
    }
}

bool FileDropActivityView::step(double seconds)
{
    bool moving = false;
    for (DropZone& zone : zones_) moving = zone.step(seconds) || moving;
    for (SpringAnimator* animator : {&textFade_, &thumbPresence_, &zoneRow_}) {
        animator->step(seconds);
        moving = animator->isMoving() || moving;
    }
    if (!thumbPresence_.isMoving() && files_.isEmpty()) {
        thumbs_.clear();
        thumbCount_ = 0;
    }
    placeButtons();
    update();
    return moving;
}

void FileDropActivityView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);

    // The header: title and summary, and the thumbnails in the corner.
    const double stack = thumbs_.empty() ? 0 : stackWidth(thumbCount_);
    const double textWidth = std::max(0.0, headerRight() - (stack > 0 ? stack + kHeaderSpacing : 0));
    const QFont titleFont = IslandLabel::font(kTitleSize, QFont::DemiBold);
    const QFont summaryFont = IslandLabel::font(kSummarySize, QFont::Normal);
    const double titleHeight = QFontMetricsF(titleFont).height();
    const double summaryHeight = QFontMetricsF(summaryFont).height();
    painter.setFont(titleFont);
    painter.setPen(IslandTheme::primary());
    drawCrossFade(painter, QRectF(0, 0, textWidth, titleHeight), oldTitle_, title_, textFade_.value(), Qt::ElideRight);
    painter.setFont(summaryFont);
    painter.setPen(IslandTheme::secondaryText());
    drawCrossFade(painter, QRectF(0, titleHeight + kTitleSpacing, textWidth, summaryHeight), oldSummary_, summary_,
                  textFade_.value(), Qt::ElideMiddle);
    // What the drag leaves out, and why, on a line of its own.
    if (const QString left = note(); !left.isEmpty()) {
        painter.setPen(IslandTheme::systemOrange());
        painter.drawText(
            QRectF(0, titleHeight + kTitleSpacing + summaryHeight + kTitleSpacing, textWidth, summaryHeight),
            Qt::AlignLeft | Qt::AlignVCenter, left);
    }
    if (!thumbs_.empty()) paintThumbs(painter);

    // The zones while files are dragged.
    const double zones = std::clamp(zoneRow_.value(), 0.0, 1.0);
    if (zones > 0) {
        // The lit zone over its neighbours.
        std::array<int, 3> order{0, 1, 2};
        std::stable_sort(order.begin(), order.end(),
                         [this](int a, int b) { return !zones_[a].flags().lit && zones_[b].flags().lit; });
        for (int i : order) {
            if (isZoneShown(i)) zones_[i].paint(painter, zoneRect(i), zones);
        }
    }
}

double FileDropActivityView::headerRight() const
{
    // The island's ⋯ button sits in its top corner: the header ends before it where they meet.
    const std::optional<QRectF> inIsland = IslandHost::islandFrame(*this, rect());
    if (!inIsland) return width();
    if (!actions_.menuFrame) return width();
    const QRectF menu = actions_.menuFrame().translated(-inIsland->topLeft());
    if (menu.bottom() <= 0 || menu.top() >= ThumbStack::tileSide || menu.left() >= width()) return width();
    return std::max(0.0, menu.left() - kMenuClearance);
}

void FileDropActivityView::paintThumbs(QPainter& painter)
{
    const double presence = std::clamp(thumbPresence_.value(), 0.0, 1.0);
    if (presence <= 0) return;
    const double side = ThumbStack::tileSide;
    const double width = stackWidth(thumbCount_);
    const QRectF area(headerRight() - width, 0, width, side);
    const double scale = kStackStartScale + (1 - kStackStartScale) * thumbPresence_.value();

    painter.save();
    painter.setOpacity(painter.opacity() * presence);
    painter.translate(area.center());
    painter.scale(scale, scale);
    painter.translate(-area.center());

    static QImage shadow;
    const qreal ratio = devicePixelRatioF();
    if (shadow.isNull() || shadow.devicePixelRatio() != ratio)
        shadow = softShadow(QSizeF(side, side), kTileRadius, IslandTheme::black(0.5), kShadowRadius, ratio);
    const double reach = softBlurReach(kShadowRadius);

    // The first file on top: drawn last.
    for (int i = int(thumbs_.size()) - 1; i >= 0; --i) {
        const FileThumb& thumb = thumbs_[std::size_t(i)];
        const QRectF tile(area.left() + i * (side - ThumbStack::overlap), area.top(), side, side);
        painter.save();
        painter.translate(tile.center());
        painter.rotate(ThumbStack::rotation(i));
        painter.translate(-tile.center());
        painter.drawImage(QRectF(tile.topLeft() + QPointF(-reach, -reach + kShadowOffset),
                                 QSizeF(side + 2 * reach, side + 2 * reach)),
                          shadow);
        QPainterPath shape;
        shape.addRoundedRect(tile, kTileRadius, kTileRadius);
        painter.fillPath(shape, QColor(Qt::black));
        painter.fillPath(shape, IslandTheme::white(0.08));
        painter.save();
        painter.setClipPath(shape);
        if (thumb.thumbnail && !thumb.thumbnail->isNull()) {
            // Filling the tile, the middle of the picture kept.
            const QSizeF image = thumb.thumbnail->size();
            const double fill = std::max(side / image.width(), side / image.height());
            QRectF target(0, 0, image.width() * fill, image.height() * fill);
            target.moveCenter(tile.center());
            painter.drawImage(target, *thumb.thumbnail);
        } else {
            FileIcon::paint(painter, thumb.url.toLocalFile(),
                            tile.adjusted(kTileInset, kTileInset, -kTileInset, -kTileInset), IslandTheme::white(0.8));
        }
        painter.restore();
        painter.setPen(QPen(IslandTheme::white(0.14), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), kTileRadius - 0.5, kTileRadius - 0.5);
        painter.restore();
    }

    const QString more = ThumbStack::moreLabel(thumbCount_);
    if (!more.isEmpty()) {
        painter.setFont(moreLabelFont());
        painter.setPen(IslandTheme::white(0.58));
        const double left =
            area.left() + (int(thumbs_.size()) - 1) * (side - ThumbStack::overlap) + side + kMoreLabelInset;
        painter.drawText(QRectF(left, area.top(), area.right() - left + 1, side), Qt::AlignLeft | Qt::AlignVCenter,
                         more);
    }
    painter.restore();
}
