#include "shell/notifications/NotificationsActivityView.h"

#include "foundation/AppSettings.h"
#include "notifications/AppIconProvider.h"
#include "notifications/NotificationInboxService.h"
#include "notifications/NotificationSource.h"
#include "notifications/QuickReplyEngine.h"
#include "shell/kit/DarkMenu.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandMenu.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/NotificationFaces.h"
#include "shell/kit/SymbolIcon.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

// ---- Rules ---------------------------------------------------------------------------------

namespace {

constexpr double kRowSide = 10;
constexpr double kRowTop = 8;
constexpr double kAvatarSize = 34;
constexpr double kAvatarGap = 10;
constexpr double kLineGap = 2;
constexpr double kAgeGap = 6;
constexpr double kMinimumSpacer = 4;
constexpr int kMessageLines = 2;
constexpr double kFadeFrom = 0.78;
// Marks whose spring is this close to its end count as there.
constexpr double kSettled = 0.001;

}  // namespace

namespace NotificationListRules {

std::optional<IslandNotification> replyTarget(const QList<IslandNotification>& inbox,
                                              const std::optional<QUuid>& selected)
{
    if (selected) {
        const auto it = std::find_if(inbox.begin(), inbox.end(),
                                     [&](const IslandNotification& entry) { return entry.id == *selected; });
        if (it != inbox.end()) return *it;
    }
    if (inbox.isEmpty()) return std::nullopt;
    return inbox.first();
}

QString replyPlaceholder(const std::optional<IslandNotification>& target)
{
    if (!target) return QStringLiteral("Reply\u2026");
    return QStringLiteral("Reply to ") + target->sender + QStringLiteral("\u2026");
}

bool showsSelectionMark(bool isTarget, qsizetype count) { return isTarget && count >= 2; }

QFont senderFont() { return IslandLabel::font(12, QFont::Bold); }
QFont ageFont() { return IslandLabel::font(10, QFont::Medium); }
QFont messageFont() { return IslandLabel::font(11, QFont::Medium); }

RowLayout rowLayout(const IslandNotification& notification, const QString& age, double width)
{
    RowLayout layout;
    const QFontMetricsF sender(senderFont()), ageMetrics(ageFont()), message(messageFont());
    layout.avatar = QRectF(kRowSide, kRowTop, kAvatarSize, kAvatarSize);
    const double left = layout.avatar.right() + kAvatarGap;
    const double textWidth = std::max(0.0, width - kRowSide - left);

    // The sender and the age share a baseline; the age keeps its width and the sender gives way.
    const double ageWidth = ageMetrics.horizontalAdvance(age);
    const double senderRoom = std::max(0.0, textWidth - ageWidth - 2 * kAgeGap - kMinimumSpacer);
    layout.senderText = sender.elidedText(notification.sender, Qt::ElideRight, senderRoom);
    const double baseline = kRowTop + sender.ascent();
    layout.sender =
        QRectF(left, kRowTop, std::min(senderRoom, sender.horizontalAdvance(layout.senderText)), sender.height());
    layout.age = QRectF(left + textWidth - ageWidth, baseline - ageMetrics.ascent(), ageWidth, ageMetrics.height());

    layout.messageText = wrappedLines(notification.message, messageFont(), textWidth, kMessageLines);
    double y = kRowTop + sender.height() + kLineGap;
    for (qsizetype i = 0; i < layout.messageText.size(); ++i) {
        layout.messageLines.append(QRectF(left, y, textWidth, message.height()));
        y += message.lineSpacing();
    }
    if (layout.messageText.isEmpty()) y += message.lineSpacing();
    const double textBottom = y - message.lineSpacing() + message.height();
    layout.height = std::max(layout.avatar.bottom(), textBottom) + kRowTop;
    return layout;
}

double listFadeOpacity(double fraction)
{
    if (fraction <= kFadeFrom) return 1;
    if (fraction >= 1) return 0;
    return (1 - fraction) / (1 - kFadeFrom);
}

std::optional<double> secondsUntilAgeTextChanges(const QList<double>& ages)
{
    std::optional<double> soonest;
    for (const double age : ages) {
        double wait;
        if (age < 60) {
            wait = 60 - age;
        } else if (age < 3600) {
            wait = 60 - std::fmod(age, 60);
        } else {
            wait = 3600 - std::fmod(age, 3600);
        }
        if (!soonest || wait < *soonest) soonest = wait;
    }
    return soonest;
}

}  // namespace NotificationListRules

// ---- Sending -------------------------------------------------------------------------------

ReplyComposer::ReplyComposer(Route route, Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , route_(std::move(route))
    , scheduler_(scheduler)
{
}

void ReplyComposer::setText(const QString& text)
{
    if (text == text_) return;
    text_ = text;
    emit textChanged(text_);
}

ReplyComposer::Outcome ReplyComposer::send(const std::optional<IslandNotification>& target)
{
    const QString trimmed = text_.trimmed();
    if (trimmed.isEmpty() || !target) return Outcome::nothing;

    Outcome outcome;
    if (route_.viaBanner && route_.viaBanner(trimmed, *target)) {
        outcome = Outcome::sent;
        setText(QString());
        emit delivered();
        setStatus(QStringLiteral("Sent"));
    } else {
        using Launch = QuickReplyEngine::AppLaunch;
        const Launch launch = route_.openApp ? route_.openApp(*target) : Launch::notInstalled;
        const QString app = target->appName.isEmpty() ? QStringLiteral("the app") : target->appName;
        if (launch == Launch::started) {
            // The app is open for the user to finish the reply; the text stays to be copied there.
            outcome = Outcome::opened;
            setStatus(QStringLiteral("Opened ") + target->appName);
        } else {
            outcome = Outcome::notSent;
            setStatus(launch == Launch::notInstalled ? QStringLiteral("Not sent: %1 isn't installed").arg(app)
                                                     : QStringLiteral("Not sent: %1 didn't open").arg(app));
        }
    }
    // One clearing at a time: a new send's outcome gets its full time.
    clearStatus_ = scheduler_.after(statusSeconds, [this] { setStatus(std::nullopt); });
    return outcome;
}

void ReplyComposer::setStatus(std::optional<QString> status)
{
    status_ = std::move(status);
    emit statusChanged();
}

// ---- The list ------------------------------------------------------------------------------

namespace {

constexpr double kMarkWidth = 4;
constexpr double kMarkInset = 6;
constexpr double kMarkShift = 2;
constexpr double kWheelNotchPixels = 40;

double ageAt(const IslandNotification& notification, double now) { return now - notification.receivedAtContinuous; }

}  // namespace

NotificationListView::NotificationListView(Scheduler& scheduler, double animationSpeed, QWidget* parent)
    : QWidget(parent)
    , scheduler_(scheduler)
    , animationSpeed_(animationSpeed)
    , ticker_(scheduler, [this](double seconds) { return step(seconds); })
{
    connect(&AppIconProvider::instance(), &AppIconProvider::arrived, this, [this](const QString& key) {
        const bool shown = std::any_of(rows_.cbegin(), rows_.cend(), [&](const Row& row) {
            return AppIconProvider::isFor(key, row.notification.bundleID, row.notification.appName);
        });
        if (shown) update();
    });
}

double NotificationListView::rowWidth() const { return std::max(0.0, width() - leadingRoom); }

QList<double> NotificationListView::targetTops() const
{
    QList<double> tops;
    const double now = scheduler_.now();
    double y = 0;
    for (const Row& row : rows_) {
        tops.append(y);
        if (row.leaving) continue;
        const QString age = row.notification.relativeTime(now);
        y += NotificationListRules::rowLayout(row.notification, age, rowWidth()).height + rowSpacing;
    }
    return tops;
}

double NotificationListView::contentHeight() const
{
    const double now = scheduler_.now();
    double y = 0;
    int shown = 0;
    for (const Row& row : rows_) {
        if (row.leaving) continue;
        y += NotificationListRules::rowLayout(row.notification, row.notification.relativeTime(now), rowWidth()).height;
        ++shown;
    }
    return y + std::max(0, shown - 1) * rowSpacing + bottomMargin;
}

double NotificationListView::maxScroll() const { return std::max(0.0, contentHeight() - height()); }

void NotificationListView::scrollBy(double pixels)
{
    const double next = std::clamp(scroll_ + pixels, 0.0, maxScroll());
    if (next == scroll_) return;
    scroll_ = next;
    update();
}

void NotificationListView::setNotifications(const QList<IslandNotification>& notifications, std::optional<QUuid> marked)
{
    const bool first = rows_.isEmpty();
    QList<Row> next;
    for (const IslandNotification& notification : notifications) {
        const auto old = std::find_if(rows_.begin(), rows_.end(),
                                      [&](const Row& row) { return row.notification.id == notification.id; });
        if (old != rows_.end() && !old->leaving) {
            Row kept = *old;
            kept.notification = notification;
            next.append(kept);
        } else {
            Row fresh;
            fresh.notification = notification;
            fresh.presence.jumpTo(first ? 1 : 0);
            next.append(fresh);
        }
    }
    // Rows that left fade out where they were, between the rows that stay.
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        const bool stays = std::any_of(notifications.begin(), notifications.end(),
                                       [&](const IslandNotification& n) { return n.id == row.notification.id; });
        if (stays) continue;
        Row leaving = row;
        leaving.leaving = true;
        next.insert(std::min<qsizetype>(i, next.size()), leaving);
    }
    rows_ = std::move(next);
    marked_ = marked;
    retarget(!first);
    scroll_ = std::clamp(scroll_, 0.0, maxScroll());
    scheduleAgeRefresh();
    update();
}

void NotificationListView::retarget(bool animate)
{
    const QList<double> tops = targetTops();
    const Spring spring = Springs::settle(animationSpeed_);
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        const bool fresh = row.presence.value() == 0 && !row.presence.isMoving() && !row.leaving;
        if (!animate || fresh) {
            row.top.jumpTo(tops[i]);
        } else {
            row.top.animateTo(tops[i], spring);
        }
        if (!animate) {
            row.presence.jumpTo(row.leaving ? 0 : 1);
        } else {
            row.presence.animateTo(row.leaving ? 0 : 1, spring);
        }
    }
    rows_.removeIf([](const Row& row) { return row.leaving && !row.presence.isMoving(); });
    if (std::any_of(rows_.begin(), rows_.end(),
                    [](const Row& row) { return row.top.isMoving() || row.presence.isMoving(); }))
        ticker_.start();
}

bool NotificationListView::step(double seconds)
{
    bool moving = false;
    for (Row& row : rows_) {
        row.top.step(seconds);
        row.presence.step(seconds);
        moving = moving || row.top.isMoving() || row.presence.isMoving();
    }
    rows_.removeIf([](const Row& row) { return row.leaving && row.presence.value() <= kSettled; });
    update();
    return moving;
}

void NotificationListView::scheduleAgeRefresh()
{
    // The ages are redrawn when the first of them reads differently, not every second.
    QList<double> ages;
    const double now = scheduler_.now();
    for (const Row& row : rows_)
        if (!row.leaving) ages.append(ageAt(row.notification, now));
    const std::optional<double> wait = NotificationListRules::secondsUntilAgeTextChanges(ages);
    if (!wait) {
        ageRefresh_.cancel();
        return;
    }
    ageRefresh_ = scheduler_.after(*wait + 0.01, [this] {
        retarget(true);
        scheduleAgeRefresh();
        update();
    });
}

QList<QUuid> NotificationListView::rowIds() const
{
    QList<QUuid> ids;
    for (const Row& row : rows_)
        if (!row.leaving) ids.append(row.notification.id);
    return ids;
}

QRectF NotificationListView::rowFrame(const QUuid& id) const
{
    const QList<double> tops = targetTops();
    const double now = scheduler_.now();
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        if (row.leaving || row.notification.id != id) continue;
        const double height =
            NotificationListRules::rowLayout(row.notification, row.notification.relativeTime(now), rowWidth()).height;
        return QRectF(leadingRoom, tops[i] - scroll_, rowWidth(), height);
    }
    return {};
}

std::optional<QUuid> NotificationListView::rowAt(QPointF point) const
{
    for (const QUuid& id : rowIds()) {
        QPainterPath hit;
        hit.addRoundedRect(rowFrame(id), 13, 13);
        if (hit.contains(point)) return id;
    }
    return std::nullopt;
}

void NotificationListView::resizeEvent(QResizeEvent*)
{
    retarget(false);
    scroll_ = std::clamp(scroll_, 0.0, maxScroll());
}

void NotificationListView::wheelEvent(QWheelEvent* event)
{
    const double pixels =
        !event->pixelDelta().isNull() ? event->pixelDelta().y() : event->angleDelta().y() / 120.0 * kWheelNotchPixels;
    scrollBy(-pixels);
    event->accept();
}

void NotificationListView::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton ? rowAt(event->position()) : std::nullopt;
    event->accept();
}

void NotificationListView::mouseReleaseEvent(QMouseEvent* event)
{
    const std::optional<QUuid> pressed = std::exchange(pressed_, std::nullopt);
    if (event->button() == Qt::LeftButton && pressed && rowAt(event->position()) == pressed) emit rowClicked(*pressed);
    event->accept();
}

void NotificationListView::contextMenuEvent(QContextMenuEvent* event)
{
    const std::optional<QUuid> row = rowAt(event->pos());
    if (!row) {
        event->ignore();
        return;
    }
    auto* menu = new DarkMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QPalette destructive = menu->palette();
    destructive.setColor(QPalette::WindowText, IslandTheme::systemRed());
    QAction* dismiss = menu->addAction(IslandMenu::icon(u"trash", destructive), QStringLiteral("Dismiss"));
    menu->setStyleSheet(menu->styleSheet() +
                        QStringLiteral("QMenu::item { color: %1; }").arg(IslandTheme::systemRed().name()));
    connect(dismiss, &QAction::triggered, this, [this, id = *row] { emit dismissRequested(id); });
    menu->popup(event->globalPos());
    event->accept();
}

QList<QRectF> NotificationListView::messageLineFrames(const QUuid& id) const
{
    const QRectF row = rowFrame(id);
    QList<QRectF> lines;
    for (const Row& shown : rows_) {
        if (shown.leaving || shown.notification.id != id) continue;
        const NotificationListRules::RowLayout layout = NotificationListRules::rowLayout(
            shown.notification, shown.notification.relativeTime(scheduler_.now()), rowWidth());
        for (const QRectF& line : layout.messageLines) {
            if (showsWhole(row.top(), line.top(), line.height())) lines.append(line.translated(row.topLeft()));
        }
    }
    return lines;
}

bool NotificationListView::showsWhole(double rowTop, double top, double height) const
{
    return rowTop + top >= 0 && rowTop + top + height <= this->height();
}

void NotificationListView::paintRow(QPainter& painter, const Row& row, double now) const
{
    using namespace NotificationListRules;
    const IslandNotification& n = row.notification;
    const RowLayout layout = rowLayout(n, n.relativeTime(now), rowWidth());
    const double rowTop = row.top.value() - scroll_;
    painter.save();
    painter.translate(leadingRoom, rowTop);
    painter.setOpacity(std::clamp(row.presence.value(), 0.0, 1.0));

    if (!row.leaving && showsSelectionMark(marked_ == n.id, rowIds().size())) {
        const QRectF mark(-kMarkShift, kMarkInset, kMarkWidth, layout.height - 2 * kMarkInset);
        painter.setPen(Qt::NoPen);
        painter.setBrush(NotificationSource::from(n.bundleID, n.appName).tint());
        painter.drawRoundedRect(mark, kMarkWidth / 2, kMarkWidth / 2);
    }
    NotificationFace::paintAvatar(painter, layout.avatar, n, true);

    const QFontMetricsF sender(senderFont()), message(messageFont());
    painter.setFont(senderFont());
    painter.setPen(IslandTheme::primary());
    painter.drawText(QPointF(layout.sender.left(), layout.sender.top() + sender.ascent()), layout.senderText);
    painter.setFont(ageFont());
    painter.setPen(IslandTheme::white(0.35));
    painter.drawText(QPointF(layout.age.left(), layout.sender.top() + sender.ascent()), n.relativeTime(now));
    painter.setFont(messageFont());
    painter.setPen(IslandTheme::secondaryText());
    for (qsizetype i = 0; i < layout.messageText.size(); ++i) {
        const QRectF& line = layout.messageLines[i];
        if (!showsWhole(rowTop, line.top(), line.height())) continue;
        painter.drawText(QPointF(line.left(), line.top() + message.ascent()), layout.messageText[i]);
    }
    painter.restore();
}

void NotificationListView::paintEvent(QPaintEvent*)
{
    if (rows_.isEmpty() || width() <= 0 || height() <= 0) return;
    // The rows are drawn on a layer of their own, which the fade then thins out at the bottom.
    const double ratio = devicePixelRatioF();
    QImage layer(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const double now = scheduler_.now();
        for (const Row& row : rows_) {
            if (row.top.value() - scroll_ > height() || row.top.value() - scroll_ < -200) continue;
            paintRow(painter, row, now);
        }
        QLinearGradient fade(0, 0, 0, height());
        fade.setColorAt(0, Qt::black);
        fade.setColorAt(kFadeFrom, Qt::black);
        fade.setColorAt(1, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(rect(), fade);
    }
    QPainter(this).drawImage(QPointF(0, 0), layer);
}

// ---- The reply bar -------------------------------------------------------------------------

namespace {

constexpr double kCapsuleSide = 12;
constexpr double kCapsuleSpacing = 6;
constexpr double kBarSpacing = 8;
constexpr double kReplySymbolSize = 10;
constexpr double kReplySymbolWidth = 12;
constexpr double kSendSymbolSize = 18;
constexpr double kSendButtonSide = 22;
constexpr double kFieldFontSize = 12;
constexpr double kStatusFontSize = 11;
constexpr double kStatusPadding = 10;
constexpr double kFieldTextMargins = 8;  // the line edit's own, either side of its text
constexpr double kClearSymbolSize = 11;
// The send button grows from nearly nothing.
constexpr double kSendStartScale = 0.00001;

}  // namespace

ReplyBar::ReplyBar(ReplyComposer& composer, Scheduler& scheduler, double animationSpeed, QWidget* parent)
    : QWidget(parent)
    , composer_(composer)
    , animationSpeed_(animationSpeed)
    , field_(new QLineEdit(this))
    , send_(composer.showsSendButton() ? 1 : 0)
    , statusShown_(composer.status() ? 1 : 0)
    , ticker_(scheduler, [this](double seconds) { return step(seconds); })
{
    field_->setFrame(false);
    field_->setAttribute(Qt::WA_MacShowFocusRect, false);
    field_->setFont(IslandLabel::font(kFieldFontSize, QFont::Medium));
    field_->setTextMargins(0, 0, 0, 0);
    QPalette palette = field_->palette();
    palette.setColor(QPalette::Text, IslandTheme::primary());
    palette.setColor(QPalette::PlaceholderText, IslandTheme::white(0.35));
    palette.setColor(QPalette::Highlight, IslandTheme::white(0.3));
    palette.setColor(QPalette::HighlightedText, IslandTheme::primary());
    palette.setColor(QPalette::Base, Qt::transparent);
    field_->setPalette(palette);
    field_->setText(composer_.text());
    connect(field_, &QLineEdit::textEdited, &composer_, &ReplyComposer::setText);
    connect(&composer_, &ReplyComposer::textChanged, this, [this](const QString& text) {
        if (field_->text() != text) field_->setText(text);
        follow();
    });
    connect(&composer_, &ReplyComposer::statusChanged, this, &ReplyBar::follow);
    connect(&composer_, &ReplyComposer::delivered, field_, [this] { field_->clearFocus(); });
    setFocusProxy(field_);
}

void ReplyBar::setPlaceholder(const QString& placeholder)
{
    if (field_->placeholderText() != placeholder) field_->setPlaceholderText(placeholder);
}

double ReplyBar::sideWidth() const
{
    const double p = std::clamp(statusShown_.value(), 0.0, 1.0);
    return controlHeight + (statusSideWidth() - controlHeight) * p;
}

double ReplyBar::statusSideWidth() const
{
    // The status takes what it needs, up to half the bar, but never the room the reply it
    // reports on needs to be read whole (it stays to be copied): past that it wraps.
    const double text = QFontMetricsF(IslandLabel::font(kStatusFontSize, QFont::Medium)).horizontalAdvance(lastStatus_);
    const double reply = QFontMetricsF(field_->font()).horizontalAdvance(field_->text()) + kFieldTextMargins;
    const double capsuleChrome = 2 * kCapsuleSide + kReplySymbolWidth + 2 * kCapsuleSpacing + kSendButtonSide;
    const double room = width() - kBarSpacing - capsuleChrome - reply;
    return std::clamp(std::ceil(text) + 2 * kStatusPadding, statusWidth,
                      std::max(statusWidth, std::min(width() / 2.0, room)));
}

QRectF ReplyBar::capsuleFrame() const
{
    return QRectF(0, (height() - controlHeight) / 2, std::max(0.0, width() - kBarSpacing - sideWidth()), controlHeight);
}

QRectF ReplyBar::sendButtonFrame() const
{
    const QRectF capsule = capsuleFrame();
    return QRectF(capsule.right() - kCapsuleSide - kSendButtonSide, capsule.center().y() - kSendButtonSide / 2,
                  kSendButtonSide, kSendButtonSide);
}

QRectF ReplyBar::clearButtonFrame() const
{
    return QRectF(width() - sideWidth() + (sideWidth() - controlHeight) / 2, (height() - controlHeight) / 2,
                  controlHeight, controlHeight);
}

QRectF ReplyBar::statusFrame() const
{
    return QRectF(width() - sideWidth(), (height() - controlHeight) / 2, sideWidth(), controlHeight);
}

void ReplyBar::place()
{
    const QRectF capsule = capsuleFrame();
    const double left = capsule.left() + kCapsuleSide + kReplySymbolWidth + kCapsuleSpacing;
    const double sendRoom = std::clamp(send_.value(), 0.0, 1.0) * (kSendButtonSide + kCapsuleSpacing);
    const double right = capsule.right() - kCapsuleSide - sendRoom;
    field_->setGeometry(QRectF(left, capsule.top(), std::max(0.0, right - left), capsule.height()).toRect());
}

void ReplyBar::follow()
{
    const Spring spring = Springs::reveal(animationSpeed_);
    send_.animateTo(composer_.showsSendButton() ? 1 : 0, spring);
    if (composer_.status()) lastStatus_ = *composer_.status();
    statusShown_.animateTo(composer_.status() ? 1 : 0, spring);
    if (send_.isMoving() || statusShown_.isMoving()) ticker_.start();
    place();
    update();
}

bool ReplyBar::step(double seconds)
{
    send_.step(seconds);
    statusShown_.step(seconds);
    place();
    update();
    return send_.isMoving() || statusShown_.isMoving();
}

void ReplyBar::resizeEvent(QResizeEvent*) { place(); }

void ReplyBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = capsuleFrame();
    const double radius = capsule.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(IslandTheme::white(0.09));
    painter.drawRoundedRect(capsule, radius, radius);
    // The edge is drawn inside the capsule.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(IslandTheme::white(0.1), 1));
    painter.drawRoundedRect(capsule.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);

    const QRectF symbol(capsule.left() + kCapsuleSide, capsule.top(), kReplySymbolWidth, capsule.height());
    SymbolIcon::paint(painter, u"arrowshape.turn.up.left.fill", symbol, kReplySymbolSize, IslandTheme::white(0.32),
                      QFont::DemiBold);

    const double send = std::clamp(send_.value(), 0.0, 1.0);
    if (send > kSettled) {
        const QRectF button = sendButtonFrame();
        const double scale = kSendStartScale + (1 - kSendStartScale) * send_.value();
        painter.save();
        painter.setOpacity(send);
        painter.translate(button.center());
        painter.scale(scale, scale);
        SymbolIcon::paint(painter, u"arrow.up.circle.fill",
                          QRectF(-button.width() / 2, -button.height() / 2, button.width(), button.height()),
                          kSendSymbolSize, IslandTheme::accent(), QFont::DemiBold);
        painter.restore();
    }

    const double status = std::clamp(statusShown_.value(), 0.0, 1.0);
    if (status < 1 - kSettled) {
        painter.save();
        painter.setOpacity(1 - status);
        const QRectF clear = clearButtonFrame();
        painter.setPen(Qt::NoPen);
        painter.setBrush(IslandTheme::white(0.09));
        painter.drawEllipse(clear);
        SymbolIcon::paint(painter, u"xmark", clear, kClearSymbolSize, IslandTheme::white(0.7), QFont::Bold);
        painter.restore();
    }
    if (status > kSettled && !lastStatus_.isEmpty()) {
        painter.save();
        painter.setOpacity(status);
        const QFont font = IslandLabel::font(kStatusFontSize, QFont::Medium);
        painter.setFont(font);
        painter.setPen(IslandTheme::secondaryText());
        const QRectF box = statusFrame();
        const QFontMetricsF metrics(font);
        if (metrics.horizontalAdvance(lastStatus_) <= box.width()) {
            painter.drawText(box, Qt::AlignCenter, lastStatus_);
        } else {
            painter.drawText(box.adjusted(kStatusPadding / 2, 0, -kStatusPadding / 2, 0),
                             Qt::AlignCenter | Qt::TextWordWrap, lastStatus_);
        }
        painter.restore();
    }
}

void ReplyBar::mousePressEvent(QMouseEvent* event)
{
    press_ = Press::none;
    if (event->button() == Qt::LeftButton) {
        const QPointF at = event->position();
        if (composer_.showsSendButton() && sendButtonFrame().contains(at)) {
            press_ = Press::send;
        } else if (!composer_.status() && clearButtonFrame().contains(at)) {
            press_ = Press::clear;
        } else if (capsuleFrame().contains(at)) {
            field_->setFocus(Qt::MouseFocusReason);
        }
    }
    // The bar's presses are its own: the island under it takes none as a tap.
    event->accept();
}

void ReplyBar::mouseReleaseEvent(QMouseEvent* event)
{
    const Press press = std::exchange(press_, Press::none);
    const QPointF at = event->position();
    if (event->button() == Qt::LeftButton) {
        if (press == Press::send && sendButtonFrame().contains(at)) emit field_->returnPressed();
        if (press == Press::clear && clearButtonFrame().contains(at)) emit clearRequested();
    }
    event->accept();
}

// ---- The view ------------------------------------------------------------------------------

namespace {

constexpr double kEmptySymbolSize = 26;
constexpr double kEmptyTextSize = 12;
constexpr double kEmptySpacing = 8;

}  // namespace

NotificationsActivityView::NotificationsActivityView(NotificationInboxService& inbox, Scheduler& scheduler,
                                                     double animationSpeed, NotificationActions actions,
                                                     QWidget* parent)
    : QWidget(parent)
    , inbox_(inbox)
    , close_(std::move(actions.close))
    , composer_(std::move(actions.reply), scheduler)
    , list_(new NotificationListView(scheduler, animationSpeed, this))
    , bar_(new ReplyBar(composer_, scheduler, animationSpeed, this))
{
    setFocusProxy(bar_);
    connect(&inbox_, &NotificationInboxService::notificationsChanged, this, &NotificationsActivityView::refresh);
    connect(list_, &NotificationListView::rowClicked, this, &NotificationsActivityView::select);
    connect(list_, &NotificationListView::dismissRequested, this, &NotificationsActivityView::dismiss);
    connect(bar_, &ReplyBar::clearRequested, this, &NotificationsActivityView::clearAll);
    connect(bar_->field(), &QLineEdit::returnPressed, this, &NotificationsActivityView::sendReply);
    refresh();
}

std::optional<IslandNotification> NotificationsActivityView::target() const
{
    return NotificationListRules::replyTarget(inbox_.notifications(), selected_);
}

QString NotificationsActivityView::placeholder() const { return NotificationListRules::replyPlaceholder(target()); }

bool NotificationsActivityView::showsEmptyState() const { return inbox_.notifications().isEmpty(); }

void NotificationsActivityView::select(const QUuid& id)
{
    selected_ = id;
    refresh();
}

void NotificationsActivityView::dismiss(const QUuid& id)
{
    inbox_.remove(id);
    if (inbox_.notifications().isEmpty() && close_) close_();
}

void NotificationsActivityView::clearAll()
{
    inbox_.setNotifications({});
    if (close_) close_();
}

void NotificationsActivityView::sendReply() { composer_.send(target()); }

void NotificationsActivityView::refresh()
{
    const std::optional<IslandNotification> next = target();
    list_->setNotifications(inbox_.notifications(), next ? std::optional<QUuid>(next->id) : std::nullopt);
    bar_->setPlaceholder(placeholder());
    const bool empty = showsEmptyState();
    list_->setVisible(!empty);
    bar_->setVisible(!empty);
    update();
}

void NotificationsActivityView::place()
{
    const double barTop = height() - bottomInset - ReplyBar::controlHeight;
    bar_->setGeometry(QRectF(0, barTop, width(), ReplyBar::controlHeight).toRect());
    const double listTop = topInset;
    const double listBottom = barTop - spacing;
    list_->setGeometry(QRectF(0, listTop, width(), std::max(0.0, listBottom - listTop)).toRect());
}

void NotificationsActivityView::resizeEvent(QResizeEvent*) { place(); }

void NotificationsActivityView::paintEvent(QPaintEvent*)
{
    if (!showsEmptyState()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = IslandLabel::font(kEmptyTextSize, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const double symbolHeight = kEmptySymbolSize * SymbolIcon::kEmPerFontSize;
    const double total = symbolHeight + kEmptySpacing + metrics.height();
    const double top = topInset + (height() - topInset - bottomInset - total) / 2;
    SymbolIcon::paint(painter, u"bubble.left.and.bubble.right.fill", QRectF(0, top, width(), symbolHeight),
                      kEmptySymbolSize, IslandTheme::white(0.25));
    painter.setFont(font);
    painter.setPen(IslandTheme::white(0.5));
    painter.drawText(QRectF(0, top + symbolHeight + kEmptySpacing, width(), metrics.height()), Qt::AlignCenter,
                     QStringLiteral("No new messages"));
}
