#pragma once

#include "notifications/IslandNotification.h"
#include "notifications/NotificationSource.h"
#include "shell/kit/NotificationFaceRules.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

// Who wrote a message and through which app: the round face of the sender and the app's badge.
// Both are drawn by free functions, so the list rows and the peek paint them in place, and
// wrapped in small widgets for the compact island's flanks. Their sizes and texts are rules of
// their own (NotificationFaceRules.h).

// ---- Drawing -------------------------------------------------------------------------------

namespace NotificationFace {

// The app's icon, as the desktop's entries give it; none when no installed app answers.
// Tests and screenshots replace it; the app keeps the icon provider.
using IconLookup = std::function<std::optional<QImage>(const QString& bundleID, const QString& appName)>;
void setIconLookup(IconLookup lookup);
std::optional<QImage> appIcon(const IslandNotification& notification);

// Draws the face in the square `face`: the contact photo filling the circle, else the initials
// on a diagonal gradient of the source's tint; with its badge when `showsBadge`.
void paintAvatar(QPainter& painter, const QRectF& face, const IslandNotification& notification, bool showsBadge);
// Draws the badge in the square `frame`: the app's icon, else a disc of the source's tint with
// its symbol, over a small soft shadow.
void paintBadge(QPainter& painter, const QRectF& frame, const IslandNotification& notification);

}  // namespace NotificationFace

// ---- Views ---------------------------------------------------------------------------------

// A notification's face `size` across, with room for its badge when it shows one.
class NotificationAvatarView final : public QWidget {
    Q_OBJECT
public:
    NotificationAvatarView(IslandNotification notification, double size, bool showsBadge, QWidget* parent = nullptr);

    void setNotification(const IslandNotification& notification);
    const IslandNotification& notification() const { return notification_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IslandNotification notification_;
    double size_;
    bool showsBadge_;
};

// A notification's app badge `size` across.
class AppBadgeIcon final : public QWidget {
    Q_OBJECT
public:
    AppBadgeIcon(IslandNotification notification, double size, QWidget* parent = nullptr);

    void setNotification(const IslandNotification& notification);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IslandNotification notification_;
    double size_;
};
