#include "shell/kit/NotificationFaceRules.h"

namespace {

constexpr double kBadgeScale = 0.46;
constexpr double kBadgeNudge = 0.1;
constexpr double kInitialsScale = 0.36;
constexpr double kBadgeSymbolScale = 0.52;

}  // namespace

namespace NotificationFace {

QString avatarText(const IslandNotification& notification)
{
    const QString initials = notification.initials();
    return initials.isEmpty() ? QStringLiteral("?") : initials;
}

double initialsSize(double size) { return size * kInitialsScale; }

QRectF badgeFrame(const QRectF& face)
{
    const double side = face.width() * kBadgeScale;
    const double nudge = face.width() * kBadgeNudge;
    return QRectF(face.right() + nudge - side, face.bottom() + nudge - side, side, side);
}

double badgeOverhang(double size) { return size * kBadgeNudge; }

QString badgeSymbol(NotificationSource source)
{
    return source.kind == NotificationSource::Kind::messages ? QStringLiteral("message.fill")
                                                             : QStringLiteral("bubble.left.fill");
}

double badgeSymbolSize(double size) { return size * kBadgeSymbolScale; }

}  // namespace NotificationFace
