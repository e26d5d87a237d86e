// Mirrored notifications.

#include "core/AppModel.h"

#include "foundation/AppSettings.h"
#include "foundation/Haptics.h"

#include "notifications/CapturedBanner.h"
#include "notifications/ContactPhotoProvider.h"
#include "notifications/NotificationInboxService.h"
#include "notifications/NotificationSource.h"
#include "notifications/NotificationText.h"

#include <QUuid>

using island::IslandActivity;
using island::IslandPresentation;

namespace {
constexpr double kNotificationLifetime = 10.0;

QString cleaned(const QString& text) { return NotificationText::sanitize(text).trimmed(); }
}  // namespace

void AppModel::pushBanner(const CapturedBanner& banner)
{
    // Only conversations are mirrored.
    if (!NotificationSource::from(banner.bundleID, banner.appName).isMirrored()) return;
    if (banner.replaces && replaceNotification(banner)) return;
    IslandNotification notification;
    notification.id = QUuid::createUuid();
    notification.bundleID = banner.bundleID;
    notification.appName = banner.appName;
    notification.sender = cleaned(banner.title);
    notification.message = cleaned(banner.body);
    notification.receivedAt = scheduler_.clock().wallNow();
    notification.receivedAtContinuous = scheduler_.now();
    notification.key = banner.key;
    // The picture the notification carried, else the sender's photo in the address books.
    notification.contactImage =
        banner.senderImage.isNull() ? services_.contactPhotos().photo(notification.sender) : banner.senderImage;
    services_.inbox().insert(notification);
}

bool AppModel::replaceNotification(const CapturedBanner& banner)
{
    if (banner.key.isEmpty()) return false;
    QList<IslandNotification> notifications = services_.inbox().notifications();
    const auto entry = std::find_if(notifications.begin(), notifications.end(),
                                    [&](const IslandNotification& each) { return each.key == banner.key; });
    // Gone from the inbox meanwhile: the update comes as a message of its own.
    if (entry == notifications.end()) return false;
    entry->sender = cleaned(banner.title);
    entry->message = cleaned(banner.body);
    if (!banner.senderImage.isNull()) entry->contactImage = banner.senderImage;
    services_.inbox().setNotifications(notifications);
    return true;
}

void AppModel::handleIncomingNotification(const IslandNotification&)
{
    if (!settings_.notificationsEnabled()) return;
    Haptics::tick();
    playCue(SoundEffects::Cue::receivedMessage);
    refreshCompactAccessory();
}

void AppModel::showContactPhoto(const QString& sender, const QImage& photo)
{
    QList<IslandNotification> notifications = services_.inbox().notifications();
    bool changed = false;
    for (IslandNotification& notification : notifications) {
        if (notification.sender.trimmed() != sender || !notification.contactImage.isNull()) continue;
        notification.contactImage = photo;
        changed = true;
    }
    if (changed) services_.inbox().setNotifications(notifications);
}

void AppModel::expireSeenNotifications()
{
    // Nothing expires while the user reads the notifications.
    if (presentation_ == IslandPresentation::expanded(IslandActivity::notification)) return;
    if (isPinnedOpen_ && selectedActivity_ == IslandActivity::notification) return;
    services_.inbox().pruneExpired(kNotificationLifetime, scheduler_.now());
}
