#include "shell/notifications/CompactNotificationIslandView.h"

#include "foundation/AppSettings.h"
#include "notifications/NotificationInboxService.h"
#include "shell/island/FlankWidgets.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/MorphIn.h"
#include "shell/kit/NotificationFaces.h"

CompactNotificationIslandView::CompactNotificationIslandView(const NotificationInboxService& inbox,
                                                             const AppSettings& settings, Scheduler& scheduler,
                                                             FlankLedger& flanks, double notchGapWidth, QWidget* parent)
    : CompactAccessoryView(flanks, CompactAccessory::notifications, notchGapWidth, parent)
    , inbox_(inbox)
    , settings_(settings)
    , scheduler_(scheduler)
{
    connect(&inbox_, &NotificationInboxService::notificationsChanged, this, &CompactNotificationIslandView::refresh);
    refresh();
}

void CompactNotificationIslandView::refresh()
{
    const NotificationInboxService& inbox = inbox_;
    const std::optional<IslandNotification> latest = inbox.latest();
    if (!latest) {
        hideFlanks();
        avatar_ = nullptr;
        badge_ = nullptr;
        count_ = nullptr;
        return;
    }
    const QString count = QString::number(inbox.notifications().size());
    const bool several = inbox.notifications().size() >= 2;
    if (!avatar_) {
        avatar_ = new NotificationAvatarView(*latest, avatarSize, false);
        badge_ = new AppBadgeIcon(*latest, badgeSize);
        count_ = new IslandLabel({}, count, {11, QFont::Bold, IslandTheme::white(0.85), true});
        count_->setVisible(several);
        showFlanks(avatar_, new FlankRow(5, {badge_, count_}));
        // A face arriving in a view already on screen grows in from 0.6 of its size.
        if (isVisible()) {
            new FadeTransition(*avatar_, FadeTransition::Direction::in, 0.6,
                               Springs::settle(settings_.animationSpeed()), scheduler_);
        }
        return;
    }
    avatar_->setNotification(*latest);
    badge_->setNotification(*latest);
    count_->setVisible(several);
    if (several) {
        count_->rollText(count, scheduler_, Springs::settle(settings_.animationSpeed()));
    } else {
        count_->setText(count);
    }
}
