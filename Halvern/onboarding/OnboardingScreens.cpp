#include "onboarding/OnboardingScreens.h"

#include "core/AppModel.h"
#include "core/DemoDirector.h"
#include "foundation/AppSettings.h"
#include "foundation/IslandPlace.h"
#include "onboarding/EmailSignup.h"
#include "onboarding/OnboardingLook.h"
#include "sensing/KeyNames.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/SoftBlur.h"
#include "shell/kit/TextLines.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace Look = OnboardingLook;
using Kind = PermissionsService::Kind;

namespace {

constexpr double kCardWidth = 440;

QColor white(double opacity) { return IslandTheme::white(opacity); }

void roundedPanel(QPainter& painter, const QRectF& frame, double radius, const QColor& fill, const QColor& edge)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.restore();
}

void capsule(QPainter& painter, const QRectF& frame, const QColor& fill)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(frame, frame.height() / 2, frame.height() / 2);
    painter.restore();
}

}  // namespace

// ---- Welcome -----------------------------------------------------------------------------

namespace {
constexpr double kWelcomePad = 28;
const QRectF kHintsCard(kWelcomePad, 258, kCardWidth - 2 * kWelcomePad, 112);
const QRectF kEmailCard(kWelcomePad, 388, kCardWidth - 2 * kWelcomePad, 42);
const QRectF kStartButton(kWelcomePad, 446, kCardWidth - 2 * kWelcomePad, 36);
}  // namespace

WelcomeScreen::WelcomeScreen(AppSettings& settings, bool notched, OnboardingMotion motion,
                             std::function<void(const QString&)> submit, std::function<void()> onContinue,
                             QWidget* parent)
    : OnboardingScreen(parent)
    , settings_(settings)
    , hints_(hints(notched))
    , submit_(std::move(submit))
    , onContinue_(std::move(onContinue))
    , email_(new QLineEdit(this))
    , start_(new OnboardingWideButton(QStringLiteral("Get Started"), true, motion, this))
{
    email_->setFrame(false);
    email_->setPlaceholderText(QStringLiteral("Enter your email to begin"));
    email_->setFont(Look::font(13));
    email_->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = email_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::PlaceholderText, white(0.4));
    palette.setColor(QPalette::Highlight, IslandTheme::accent());
    email_->setPalette(palette);
    email_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: white; }"));
    email_->setGeometry(kEmailCard.adjusted(12 + 16 + 10, 8, -(12 + 18 + 10), -8).toRect());
    start_->setGeometry(kStartButton.toRect());
    connect(email_, &QLineEdit::textChanged, this, &WelcomeScreen::refresh);
    connect(email_, &QLineEdit::returnPressed, this, [this] {
        if (canContinue()) getStarted();
    });
    connect(start_, &QAbstractButton::clicked, this, &WelcomeScreen::getStarted);
    connect(&settings_, &AppSettings::onboardingEmailProvidedChanged, this, &WelcomeScreen::refresh);
    connect(&settings_, &AppSettings::onboardingEmailSubmittedChanged, this, &WelcomeScreen::refresh);
    refresh();
}

QString WelcomeScreen::subtitle() { return QStringLiteral("Lumeva for Linux"); }

std::vector<WelcomeScreen::Hint> WelcomeScreen::hints(bool notched)
{
    return {
        {QStringLiteral("hand.tap.fill"), QStringLiteral("Click"), QStringLiteral("any mouse, open")},
        {QStringLiteral("hand.draw.fill"), QStringLiteral("Swipe down"), QStringLiteral("two fingers, open")},
        {QStringLiteral("hand.point.up.left.fill"), QStringLiteral("Swipe up"), QStringLiteral("two fingers, close")},
        {QStringLiteral("square.and.arrow.down.fill"), QStringLiteral("Drop files"),
         QStringLiteral("onto the %1").arg(IslandPlace::word(notched))}};
}

bool WelcomeScreen::canContinue() const
{
    return EmailSignup::isValidAddress(email_->text()) || settings_.onboardingEmailProvided() ||
           settings_.onboardingEmailSubmitted();
}

void WelcomeScreen::getStarted()
{
    if (!canContinue()) return;
    if (submit_) submit_(email_->text());
    if (onContinue_) onContinue_();
}

QString WelcomeScreen::confirmation() const
{
    // Only an accepted sign-up puts the user on the list; an address given but not (yet)
    // accepted is thanked for.
    if (settings_.onboardingEmailSubmitted()) return QStringLiteral("You're on the list.");
    if (settings_.onboardingEmailProvided()) return QStringLiteral("Thanks.");
    return {};
}

void WelcomeScreen::refresh()
{
    email_->setVisible(confirmation().isEmpty());
    start_->setEnabled(canContinue());
    update();
}

void WelcomeScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    Look::appIcon(painter, QRectF((w - 80) / 2, 40, 80, 80));
    Look::text(painter, QRectF(0, 128, w, 36), QStringLiteral("Lumeva"), Look::font(29, QFont::Bold), Qt::white);
    Look::text(painter, QRectF(0, 164, w, 18), subtitle(), Look::font(12.5, QFont::Medium),
               IslandTheme::secondaryText());
    Look::text(
        painter, QRectF((w - 330) / 2, 194, 330, 40),
        QStringLiteral("Live activities, calls, your clipboard and dictation, right where your eyes already are."),
        Look::font(13), IslandTheme::secondaryText());

    // The hints card.
    roundedPanel(painter, kHintsCard, 16, white(0.05), Qt::transparent);
    const double cell = kHintsCard.width() / double(hints_.size());
    for (std::size_t i = 0; i < hints_.size(); ++i) {
        const double x = kHintsCard.x() + cell * double(i);
        const double top = kHintsCard.y() + 13;
        Look::symbol(painter, hints_[i].symbol, QRectF(x, top, cell, 19), 16, white(0.85), QFont::Medium);
        Look::text(painter, QRectF(x, top + 25, cell, 15), hints_[i].title, Look::font(11.5, QFont::DemiBold),
                   white(0.9), Qt::AlignCenter);
        Look::text(painter, QRectF(x, top + 41, cell, 13), hints_[i].detail, Look::font(10),
                   IslandTheme::secondaryText(), Qt::AlignCenter);
    }
    painter.fillRect(QRectF(kHintsCard.x() + 14, kHintsCard.y() + 70, kHintsCard.width() - 28, 1), white(0.06));
    struct Shortcut {
        QString keys;
        QString label;
    };
    const Shortcut shortcuts[] = {{KeyNames::trayChord(), QStringLiteral("clipboard tray")},
                                  {KeyNames::transcribe(), QStringLiteral("dictation")}};
    const QFont keyFont = Look::font(11, QFont::DemiBold);
    const QFont labelFont = Look::font(11);
    double total = 0;
    std::vector<std::pair<double, double>> widths;
    for (const Shortcut& s : shortcuts) {
        const double keys = QFontMetricsF(keyFont).horizontalAdvance(s.keys) + 14;
        const double label = QFontMetricsF(labelFont).horizontalAdvance(s.label);
        widths.emplace_back(keys, label);
        total += keys + 7 + label;
    }
    total += 22;
    double x = kHintsCard.center().x() - total / 2;
    const double keyTop = kHintsCard.y() + 71 + 10;
    for (std::size_t i = 0; i < 2; ++i) {
        const QRectF keys(x, keyTop, widths[i].first, 20);
        roundedPanel(painter, keys, 6, white(0.08), white(0.1));
        Look::text(painter, keys, shortcuts[i].keys, keyFont, white(0.9), Qt::AlignCenter);
        Look::text(painter, QRectF(keys.right() + 7, keyTop, widths[i].second + 2, 20), shortcuts[i].label, labelFont,
                   IslandTheme::secondaryText(), Qt::AlignVCenter | Qt::AlignLeft);
        x = keys.right() + 7 + widths[i].second + 22;
    }

    // The e-mail card.
    const QString confirmed = confirmation();
    if (!confirmed.isEmpty()) {
        const QFont font = Look::font(12.5, QFont::DemiBold);
        const double textWidth = QFontMetricsF(font).horizontalAdvance(confirmed);
        const double rowWidth = 16 + 7 + textWidth;
        const double left = kEmailCard.center().x() - rowWidth / 2;
        Look::symbol(painter, QStringLiteral("checkmark.circle.fill"), QRectF(left, kEmailCard.y(), 16, 42), 14,
                     Look::green());
        Look::text(painter, QRectF(left + 23, kEmailCard.y(), textWidth + 2, 42), confirmed, font, white(0.92),
                   Qt::AlignVCenter | Qt::AlignLeft);
        return;
    }
    const bool valid = EmailSignup::isValidAddress(email_->text());
    QColor edge = valid ? IslandTheme::accent() : white(0.08);
    if (valid) edge.setAlphaF(0.5);
    roundedPanel(painter, kEmailCard, 12, white(0.05), edge);
    Look::symbol(painter, QStringLiteral("envelope"), QRectF(kEmailCard.x() + 12, kEmailCard.y(), 16, 42), 12,
                 white(0.45), QFont::Medium);
    if (valid) {
        Look::symbol(painter, QStringLiteral("checkmark.circle.fill"),
                     QRectF(kEmailCard.right() - 12 - 18, kEmailCard.y(), 18, 42), 15, Look::green());
    }
}

// ---- Permission steps --------------------------------------------------------------------

PermissionStepContent PermissionStepContent::accessibility(bool notched)
{
    return {Kind::accessibility,
            QStringLiteral("Lumeva replaces the desktop's volume and brightness popups and drives call controls, right "
                           "in the %1.")
                .arg(IslandPlace::word(notched)),
            QStringLiteral("Lumeva turns on the desktop's accessibility support; if it cannot, the Permissions page "
                           "shows how."),
            QStringLiteral("Grant Accessibility"),
            {{QStringLiteral("speaker.wave.2.fill"),
              QStringLiteral("Volume"),
              RelatedTile::Accessory::meter,
              0.7,
              QColor::fromRgbF(0.4, 0.78, 1.0),
              {}},
             {QStringLiteral("sun.max.fill"),
              QStringLiteral("Brightness"),
              RelatedTile::Accessory::meter,
              0.45,
              QColor::fromRgbF(1.0, 0.78, 0.25),
              {}},
             {QStringLiteral("video.fill"), QStringLiteral("Calls"), RelatedTile::Accessory::callDots, 0, {}, {}}}};
}

PermissionStepContent PermissionStepContent::calendar(bool notched)
{
    return {Kind::calendar,
            QStringLiteral("Lumeva shows your next meeting and its Join button in the %1. Events stay on this "
                           "computer.")
                .arg(IslandPlace::word(notched)),
            QStringLiteral("No prompt appears: Lumeva reads the desktop's calendars and the .ics files you add."),
            QStringLiteral("Grant Calendar Access"),
            {{QStringLiteral("calendar"),
              QStringLiteral("Events"),
              RelatedTile::Accessory::badge,
              0,
              {},
              QStringLiteral("3 today")},
             {QStringLiteral("video.fill"),
              QStringLiteral("Join links"),
              RelatedTile::Accessory::badge,
              0,
              {},
              QStringLiteral("2 min")},
             {QStringLiteral("clock.fill"),
              QStringLiteral("Up next"),
              RelatedTile::Accessory::badge,
              0,
              {},
              QStringLiteral("11:00")}}};
}

TileEntrance::TileEntrance(int tiles)
    : tiles_(std::size_t(std::max(tiles, 0)))
{
}

void TileEntrance::start(Spring icon, Spring accessory)
{
    if (started_) return;
    started_ = true;
    iconSpring_ = icon;
    accessorySpring_ = accessory;
    step(0);  // the first icon begins at once
}

void TileEntrance::follow(SpringAnimator& value, double delay, Spring spring, double before, double now)
{
    if (value.target() < 1) {
        if (now < delay) return;  // not its turn yet
        // It begins within this frame: it moves for the part of the frame after its turn came.
        value.animateTo(1, spring);
        value.step(now - delay);
        return;
    }
    value.step(now - before);
}

bool TileEntrance::step(double seconds)
{
    if (!started_) return false;
    const double before = elapsed_;
    elapsed_ += std::max(seconds, 0.0);
    bool moving = false;
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        Tile& tile = tiles_[i];
        const double turn = kStagger * double(i);
        follow(tile.icon, turn, iconSpring_, before, elapsed_);
        follow(tile.accessory, turn + kAccessoryLag, accessorySpring_, before, elapsed_);
        for (const SpringAnimator* value : {&tile.icon, &tile.accessory})
            moving = moving || value->target() < 1 || value->isMoving();
    }
    return moving;
}

TileEntrance::Look TileEntrance::look(int tile) const
{
    if (tile < 0 || std::size_t(tile) >= tiles_.size()) return {1, 1, 1};
    const Tile& t = tiles_[std::size_t(tile)];
    return {kIconStartScale + (1 - kIconStartScale) * t.icon.value(), std::clamp(t.icon.value(), 0.0, 1.0),
            std::clamp(t.accessory.value(), 0.0, 1.0)};
}

namespace {
constexpr double kPermissionPad = 26;
const QRectF kActionArea(kPermissionPad, 408, kCardWidth - 2 * kPermissionPad, 74);
}  // namespace

PermissionScreen::PermissionScreen(PermissionsService& permissions, PermissionStepContent content,
                                   OnboardingMotion motion, std::function<void()> onContinue, QWidget* parent)
    : OnboardingScreen(parent)
    , permissions_(permissions)
    , content_(std::move(content))
    , motion_(motion)
    , entrance_(int(content_.related.size()))
    , ticker_(motion.scheduler,
              [this](double seconds) {
                  const bool moving = entrance_.step(seconds);
                  update();
                  return moving;
              })
    , onContinue_(std::move(onContinue))
    , granted_(isGranted())
    , sawRefusal_(isRefused())
    , grant_(new OnboardingWideButton(content_.buttonTitle, true, motion, this))
    , skip_(new OnboardingLinkButton(QStringLiteral("Skip for now"), Look::font(12), IslandTheme::secondaryText(), {},
                                     this))
    , continue_(new OnboardingWideButton(QStringLiteral("Continue"), false, motion, this))
{
    connect(grant_, &QAbstractButton::clicked, this, [this] { permissions_.request(content_.kind); });
    connect(skip_, &QAbstractButton::clicked, this, [this] { onContinue_(); });
    connect(continue_, &QAbstractButton::clicked, this, [this] { onContinue_(); });
    connect(&permissions_, &PermissionsService::statusesChanged, this, &PermissionScreen::statusesChanged);
    layoutActions();
}

bool PermissionScreen::isGranted() const
{
    return permissions_.status(content_.kind) == PermissionsService::Status::granted;
}

bool PermissionScreen::isRefused() const
{
    const auto status = permissions_.status(content_.kind);
    return status != PermissionsService::Status::granted && status != PermissionsService::Status::unknown;
}

void PermissionScreen::showEvent(QShowEvent* event)
{
    OnboardingScreen::showEvent(event);
    if (entrance_.hasStarted()) return;
    entrance_.start(motion_.step(), motion_.bar());
    if (entrance_.step(0)) ticker_.start();
    update();
}

void PermissionScreen::statusesChanged()
{
    const bool granted = isGranted();
    // Only a grant seen on screen moves on by itself; one that was there already does not, nor
    // one that only finished being read.
    if (granted && !granted_ && sawRefusal_) {
        autoContinue_ = motion_.scheduler.after(kAutoContinueDelay, [this] { onContinue_(); });
    }
    granted_ = granted;
    sawRefusal_ = sawRefusal_ || isRefused();
    layoutActions();
}

void PermissionScreen::layoutActions()
{
    const bool available = permissions_.isAvailable(content_.kind);
    const double top = kActionArea.y() + (kActionArea.height() - (36 + 8 + 24)) / 2;
    grant_->setVisible(!granted_ && available);
    skip_->setVisible(!granted_);
    continue_->setVisible(granted_);
    grant_->setGeometry(QRectF(kActionArea.x(), top, kActionArea.width(), 36).toRect());
    skip_->setGeometry(QRectF(kActionArea.center().x() - 60, top + 44, 120, 24).toRect());
    continue_->setGeometry(QRectF(kActionArea.x(), top + 32, kActionArea.width(), 36).toRect());
    update();
}

void PermissionScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const QFont purposeFont = Look::font(13.5, QFont::Medium);
    const double purposeHeight = Look::textHeight(content_.purpose, purposeFont, 360);
    const double blockHeight = purposeHeight + 22 + 132;
    const double blockTop = 52 + std::max(0.0, (356 - 52 - blockHeight) / 2);
    Look::text(painter, QRectF((w - 360) / 2, blockTop, 360, purposeHeight), content_.purpose, purposeFont,
               white(0.92));

    // The tiles.
    const double tileTop = blockTop + purposeHeight + 22;
    const double rowWidth = w - 2 * kPermissionPad;
    const double tileWidth = (rowWidth - 12 * 2) / 3;
    for (std::size_t i = 0; i < content_.related.size() && i < 3; ++i) {
        const RelatedTile& tile = content_.related[i];
        const TileEntrance::Look entrance = entrance_.look(int(i));
        const QRectF frame(kPermissionPad + double(i) * (tileWidth + 12), tileTop, tileWidth, 132);
        roundedPanel(painter, frame, 16, white(0.055), white(0.06));
        const QRectF icon(frame.x(), frame.y() + 22, frame.width(), 36);
        painter.save();
        painter.setOpacity(entrance.iconOpacity);
        painter.translate(icon.center());
        painter.scale(entrance.iconScale, entrance.iconScale);
        painter.translate(-icon.center());
        const auto drawSymbol = [&tile](QPainter& p, const QRectF& box) {
            Look::symbol(p, tile.symbol, box, 30, white(0.95), QFont::Medium);
        };
        paintShapeShadow(painter, icon, drawSymbol, IslandTheme::black(0.35), 6, QPointF(0, 3));
        drawSymbol(painter, icon);
        painter.restore();
        Look::text(painter, QRectF(frame.x(), frame.y() + 70, frame.width(), 16), tile.label,
                   Look::font(12, QFont::DemiBold), white(0.85), Qt::AlignCenter);
        const double accessoryTop = frame.y() + 97;
        painter.save();
        painter.setOpacity(entrance.accessoryOpacity);
        switch (tile.accessory) {
        case RelatedTile::Accessory::meter: {
            const QRectF track(frame.center().x() - 27, accessoryTop + 5, 54, 5);
            capsule(painter, track, white(0.14));
            capsule(painter, QRectF(track.x(), track.y(), meterWidth(tile.fraction), 5), tile.color);
            break;
        }
        case RelatedTile::Accessory::badge: {
            const QFont font = Look::font(10, QFont::DemiBold);
            const double width = QFontMetricsF(font).horizontalAdvance(tile.badge) + 18;
            const QRectF badge(frame.center().x() - width / 2, accessoryTop, width, 18);
            capsule(painter, badge, white(0.08));
            Look::text(painter, badge, tile.badge, font, white(0.62), Qt::AlignCenter);
            break;
        }
        case RelatedTile::Accessory::callDots: {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgbF(0.95, 0.3, 0.28));
            painter.drawEllipse(QRectF(frame.center().x() - 15.5, accessoryTop + 2, 12, 12));
            painter.setBrush(QColor::fromRgbF(0.3, 0.82, 0.35));
            painter.drawEllipse(QRectF(frame.center().x() + 3.5, accessoryTop + 2, 12, 12));
            break;
        }
        case RelatedTile::Accessory::none: break;
        }
        painter.restore();
    }

    const QFont captionFont = Look::font(10.5);
    const double captionHeight = Look::textHeight(content_.caption, captionFont, w - 2 * kPermissionPad);
    Look::text(painter,
               QRectF(kPermissionPad, kActionArea.y() - 12 - captionHeight, w - 2 * kPermissionPad, captionHeight),
               content_.caption, captionFont, IslandTheme::tertiaryText());

    const double top = kActionArea.y() + (kActionArea.height() - (36 + 8 + 24)) / 2;
    if (granted_) {
        const QString label = PermissionsService::title(content_.kind) + QStringLiteral(" granted");
        const QFont font = Look::font(13, QFont::DemiBold);
        const double textWidth = QFontMetricsF(font).horizontalAdvance(label);
        const double left = kActionArea.center().x() - (18 + 6 + textWidth) / 2;
        Look::symbol(painter, QStringLiteral("checkmark.circle.fill"), QRectF(left, top, 18, 24), 13, Look::green());
        Look::text(painter, QRectF(left + 24, top, textWidth + 2, 24), label, font, Look::green(),
                   Qt::AlignVCenter | Qt::AlignLeft);
    } else if (!permissions_.isAvailable(content_.kind)) {
        Look::text(painter, QRectF(kActionArea.x(), top + 6, kActionArea.width(), 24),
                   QStringLiteral("Not available on this desktop"), Look::font(13, QFont::DemiBold), white(0.6));
    }
}

// ---- Unlocks -----------------------------------------------------------------------------

namespace {
const QRectF kUnlocksCard(26, 146, kCardWidth - 52, 280);
constexpr int kUnlockRows = 5;
}  // namespace

UnlocksScreen::UnlocksScreen(PermissionsService& permissions, bool notched, OnboardingMotion motion,
                             std::function<void()> onContinue, QWidget* parent)
    : OnboardingScreen(parent)
    , permissions_(permissions)
    , notched_(notched)
    , continue_(new OnboardingWideButton(QStringLiteral("Continue"), true, motion, this))
{
    const std::vector<Kind> all = kinds();
    for (std::size_t i = 0; i < all.size(); ++i) {
        auto* grant = new OnboardingWideButton(QStringLiteral("Grant"), false, motion, this);
        grant->setSmall(true);
        const QRectF row = rowRect(int(i));
        grant->setGeometry(QRectF(row.right() - 16 - 58, row.center().y() - 12, 58, 24).toRect());
        connect(grant, &QAbstractButton::clicked, this, [this, kind = all[i]] {
            asked_.insert(kind);
            update();
            permissions_.request(kind);
        });
        grants_.push_back(grant);
    }
    continue_->setGeometry(QRectF(26, 446, kCardWidth - 52, 36).toRect());
    connect(continue_, &QAbstractButton::clicked, this, [onContinue = std::move(onContinue)] { onContinue(); });
    connect(&permissions_, &PermissionsService::statusesChanged, this, &UnlocksScreen::refresh);
    connect(&permissions_, &PermissionsService::fullDiskAwaitingRelaunchChanged, this, &UnlocksScreen::refresh);
    refresh();
}

namespace {
// What a row says of a permission this desktop does not have: what does its job instead, where
// something does.
QString unavailableReason(Kind kind)
{
    const QString standIn = PermissionsService::standIn(kind);
    return standIn.isEmpty() ? QStringLiteral("Not available on this desktop") : standIn;
}
}  // namespace

std::vector<Kind> UnlocksScreen::kinds()
{
    return {Kind::microphone, Kind::fullDisk, Kind::screenRecording, Kind::contacts, Kind::automation};
}

QString UnlocksScreen::rowText(Kind kind) const
{
    switch (trailing(permissions_, kind)) {
    case Trailing::onFinish:
        return QStringLiteral("Turn on Lumeva in the list. It applies itself when you finish setup.");
    // A permission this desktop does not have says so in place of what it would be for.
    case Trailing::unavailable: return unavailableReason(kind);
    case Trailing::grant:
        return asked_.count(kind) ? PermissionsService::howToGrant(kind) : PermissionsService::reason(kind, notched_);
    case Trailing::granted: break;
    }
    return PermissionsService::reason(kind, notched_);
}

UnlocksScreen::Trailing UnlocksScreen::trailing(const PermissionsService& permissions, Kind kind)
{
    if (permissions.status(kind) == PermissionsService::Status::granted) return Trailing::granted;
    if (kind == Kind::fullDisk && permissions.fullDiskAwaitingRelaunch()) return Trailing::onFinish;
    if (!permissions.isAvailable(kind)) return Trailing::unavailable;
    return Trailing::grant;
}

OnboardingWideButton* UnlocksScreen::grantButton(Kind kind) const
{
    const std::vector<Kind> all = kinds();
    const auto found = std::find(all.begin(), all.end(), kind);
    if (found == all.end()) return nullptr;
    return grants_[std::size_t(found - all.begin())];
}

QRectF UnlocksScreen::rowRect(int row) const
{
    const double height = kUnlocksCard.height() / kUnlockRows;
    return {kUnlocksCard.x(), kUnlocksCard.y() + height * row, kUnlocksCard.width(), height};
}

void UnlocksScreen::refresh()
{
    const std::vector<Kind> all = kinds();
    for (std::size_t i = 0; i < all.size(); ++i)
        grants_[i]->setVisible(trailing(permissions_, all[i]) == Trailing::grant);
    update();
}

void UnlocksScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    Look::text(painter, QRectF(0, 44, w, 28), QStringLiteral("What Lumeva asks for"), Look::font(22, QFont::Bold),
               Qt::white);
    Look::text(painter, QRectF((w - 360) / 2, 80, 360, 50),
               QStringLiteral("All of it, here, with the reason. Skip anything you do not want — the feature simply "
                              "stays off, and nothing will ask you again later."),
               Look::font(12), IslandTheme::secondaryText());
    roundedPanel(painter, kUnlocksCard, 16, white(0.05), white(0.05));

    const std::vector<Kind> all = kinds();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Kind kind = all[i];
        const QRectF row = rowRect(int(i));
        if (i + 1 < all.size())
            painter.fillRect(QRectF(row.x() + 52, row.bottom() - 1, row.width() - 52, 1), white(0.06));
        Look::symbol(painter, PermissionsService::symbol(kind), QRectF(row.x() + 16, row.y(), 24, row.height()), 15,
                     white(0.85), QFont::Medium);
        const Trailing end = trailing(permissions_, kind);
        const QFont badgeFont = Look::font(11, QFont::DemiBold);
        const QString badgeLabel = QStringLiteral("On finish");
        const double badgeWidth = 20 + 12 + 5 + QFontMetricsF(badgeFont).horizontalAdvance(badgeLabel);
        const double trailingWidth = end == Trailing::grant ? 58 : end == Trailing::onFinish ? badgeWidth : 20;
        const double textRight = row.right() - 16 - trailingWidth - 10;
        const QString reason = rowText(kind);
        const QFont titleFont = Look::font(12.5, QFont::DemiBold);
        const QFont reasonFont = Look::font(10.5);
        const double textWidth = textRight - (row.x() + 52);
        // As many whole lines as the row holds below its title, the last one elided.
        const int reasonLines = std::max(1, int((row.height() - 22) / QFontMetricsF(reasonFont).lineSpacing()));
        const double reasonHeight = TextLines::height(reason, reasonFont, textWidth, reasonLines);
        const double top = row.center().y() - (16 + 2 + reasonHeight) / 2;
        Look::text(painter, QRectF(row.x() + 52, top, textWidth, 16), PermissionsService::title(kind), titleFont,
                   white(0.92), Qt::AlignLeft | Qt::AlignVCenter);
        painter.setPen(IslandTheme::secondaryText());
        TextLines::paint(painter, QRectF(row.x() + 52, top + 18, textWidth, reasonHeight), reason, reasonFont,
                         reasonLines, Qt::AlignLeft);
        switch (end) {
        case Trailing::granted:
            Look::symbol(painter, QStringLiteral("checkmark.circle.fill"),
                         QRectF(row.right() - 16 - 20, row.y(), 20, row.height()), 16, Look::green());
            break;
        case Trailing::onFinish: {
            const QFont& font = badgeFont;
            const QString& label = badgeLabel;
            const double width = badgeWidth;
            const QRectF badge(row.right() - 16 - width, row.center().y() - 12, width, 24);
            capsule(painter, badge, white(0.08));
            Look::symbol(painter, QStringLiteral("arrow.clockwise"), QRectF(badge.x() + 10, badge.y(), 12, 24), 10,
                         white(0.65), QFont::DemiBold);
            Look::text(painter, QRectF(badge.x() + 27, badge.y(), width - 27, 24), label, font, white(0.65),
                       Qt::AlignLeft | Qt::AlignVCenter);
            break;
        }
        case Trailing::unavailable:
            Look::symbol(painter, QStringLiteral("minus.circle"),
                         QRectF(row.right() - 16 - 20, row.y(), 20, row.height()), 15, IslandTheme::tertiaryText());
            break;
        case Trailing::grant: break;
        }
    }
}

// ---- Tour --------------------------------------------------------------------------------

class TransportButton final : public QAbstractButton {
public:
    TransportButton(const QString& symbol, const QString& help, QWidget* parent)
        : QAbstractButton(parent)
        , symbol_(symbol)
    {
        setToolTip(help);
        setAccessibleName(help);
        setFixedSize(40, 30);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(white(isEnabled() ? 0.09 : 0.04));
        painter.drawRoundedRect(QRectF(rect()), 9, 9);
        Look::symbol(painter, symbol_, rect(), 12, white(isEnabled() ? 0.9 : 0.25), QFont::DemiBold);
    }
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange) update();
        QAbstractButton::changeEvent(event);
    }

private:
    QString symbol_;
};

namespace {
constexpr double kDemoPad = 28;
constexpr double kControlsTop = 446;
constexpr double kProgressTop = 420;
}  // namespace

DemoScreen::DemoScreen(DemoDirector& demo, AppModel& model, std::function<void()> onContinue, QWidget* parent)
    : OnboardingScreen(parent)
    , demo_(demo)
    , model_(model)
    , onContinue_(std::move(onContinue))
    , previous_(new TransportButton(QStringLiteral("chevron.left"), QStringLiteral("Previous"), this))
    , replay_(new TransportButton(QStringLiteral("arrow.counterclockwise"), QStringLiteral("Show me again"), this))
    , advance_(new OnboardingWideButton(QStringLiteral("Next"), true,
                                        OnboardingMotion{model.scheduler(), model.settings()}, this))
{
    previous_->move(int(kDemoPad), int(kControlsTop + 3));
    replay_->move(int(kDemoPad + 50), int(kControlsTop + 3));
    advance_->setGeometry(QRectF(kDemoPad + 100, kControlsTop, kCardWidth - 2 * kDemoPad - 100, 36).toRect());
    connect(previous_, &QAbstractButton::clicked, this, [this] { demo_.show(demo_.index() - 1); });
    connect(replay_, &QAbstractButton::clicked, this, [this] { demo_.show(demo_.index()); });
    connect(advance_, &QAbstractButton::clicked, this, &DemoScreen::pressAdvance);
    connect(&demo_, &DemoDirector::changed, this, &DemoScreen::refresh);
    demo_.onFinish = onContinue_;
    demo_.start();
    refresh();
}

DemoScreen::~DemoScreen() { leaving(); }

void DemoScreen::leaving()
{
    if (left_) return;
    left_ = true;
    demo_.onFinish = nullptr;
    demo_.cancel();
}

bool DemoScreen::isFinished() const { return demo_.completed() && !demo_.isRunning(); }

QString DemoScreen::introLine() const
{
    if (isFinished()) return QStringLiteral("Everything in it is in the app.");
    return model_.usesNotchAttachedShape()
               ? QStringLiteral("Live on your notch, right now")
               : QStringLiteral("No notch on this computer, so the island floats at the top of the screen");
}

QString DemoScreen::displayCaption() const
{
    if (!demo_.caption().isEmpty()) return demo_.caption();
    return isFinished() ? QStringLiteral("That was the tour") : QStringLiteral("Starting the tour");
}

QString DemoScreen::displaySubcaption() const
{
    if (!demo_.subcaption().isEmpty()) return demo_.subcaption();
    return isFinished() ? QStringLiteral("Live activities, calls, your clipboard, dictation and per-app skins.")
                        : QStringLiteral("Keep your eyes on the top of the screen.");
}

double DemoScreen::fraction() const
{
    if (demo_.total() < 1) return 0;
    if (isFinished()) return 1;
    return double(demo_.index() + 1) / demo_.total();
}

QString DemoScreen::counter() const
{
    const int total = std::max(demo_.total(), 1);
    return QStringLiteral("%1 / %2").arg(std::min(demo_.index() + 1, total)).arg(total);
}

void DemoScreen::pressAdvance()
{
    if (isFinished()) {
        onContinue_();
        return;
    }
    // Every press counts: one while a beat still plays cuts it short for the next.
    if (demo_.isRunning()) demo_.show(demo_.index() + 1);
}

void DemoScreen::refresh()
{
    const bool finished = isFinished();
    previous_->setEnabled(demo_.index() > 0);
    replay_->setEnabled(!finished);
    advance_->setText(finished
                          ? QStringLiteral("Continue")
                          : (demo_.index() < demo_.total() - 1 ? QStringLiteral("Next") : QStringLiteral("Finish")));
    advance_->setEnabled(finished || demo_.isRunning());
    update();
}

void DemoScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const bool finished = isFinished();
    if (!finished) {
        Look::symbol(painter, QStringLiteral("arrow.up"), QRectF(0, 40, w, 18), 14, IslandTheme::accent(),
                     QFont::DemiBold);
    }
    const QFont introFont = Look::font(11.5);
    const double introHeight = Look::textHeight(introLine(), introFont, 300);
    Look::text(painter, QRectF((w - 300) / 2, 67, 300, introHeight), introLine(), introFont,
               IslandTheme::tertiaryText());

    // The caption block, centred between the intro line and the controls.
    const QFont captionFont = Look::font(22, QFont::Bold);
    const QFont subFont = Look::font(13);
    const double captionHeight = Look::textHeight(displayCaption(), captionFont, 340);
    const double subHeight = Look::textHeight(displaySubcaption(), subFont, 330);
    const double areaTop = 67 + introHeight + 16;
    const double areaBottom = kProgressTop - 16;
    const double top = areaTop + std::max(0.0, (areaBottom - areaTop - captionHeight - 10 - subHeight) / 2);
    Look::text(painter, QRectF((w - 340) / 2, top, 340, captionHeight), displayCaption(), captionFont, Qt::white);
    Look::text(painter, QRectF((w - 330) / 2, top + captionHeight + 10, 330, subHeight), displaySubcaption(), subFont,
               IslandTheme::secondaryText());

    // The progress bar and its counter, digits in fixed cells.
    painter.setOpacity(finished ? 0.35 : 1.0);
    const QFont counterFont = Look::font(10.5, QFont::DemiBold);
    const QFontMetricsF metrics(counterFont);
    double cell = 0;
    for (char digit = '0'; digit <= '9'; ++digit) cell = std::max(cell, metrics.horizontalAdvance(QChar(digit)));
    const QString text = counter();
    double counterWidth = 0;
    for (QChar c : text) counterWidth += c.isDigit() ? cell : metrics.horizontalAdvance(c);
    const double trackWidth = w - 2 * kDemoPad - 10 - counterWidth;
    const QRectF track(kDemoPad, kProgressTop + 5.5, trackWidth, 3);
    capsule(painter, track, white(0.1));
    capsule(painter, QRectF(track.x(), track.y(), trackWidth * fraction(), 3), IslandTheme::accent());
    double x = track.right() + 10;
    for (QChar c : text) {
        const double advance = c.isDigit() ? cell : metrics.horizontalAdvance(c);
        Look::text(painter, QRectF(x, kProgressTop, advance, 14), QString(c), counterFont, IslandTheme::tertiaryText(),
                   Qt::AlignCenter);
        x += advance;
    }
}
