#pragma once

#include "shell/island/CompactAccessoryView.h"

class AppBadgeIcon;
class AppSettings;
class NotificationAvatarView;
class NotificationInboxService;
class Scheduler;

// The newest message: the sender's face left of the notch; the app's badge right of it, with
// the number of messages from two on, rolling as it changes. Empty while the inbox is.
class CompactNotificationIslandView final : public CompactAccessoryView {
    Q_OBJECT
public:
    static constexpr double avatarSize = 23;
    static constexpr double badgeSize = 19;

    CompactNotificationIslandView(const NotificationInboxService& inbox, const AppSettings& settings,
                                  Scheduler& scheduler, FlankLedger& flanks, double notchGapWidth,
                                  QWidget* parent = nullptr);

    NotificationAvatarView* avatar() const { return avatar_; }
    AppBadgeIcon* badge() const { return badge_; }
    // The count; hidden below two messages.
    IslandLabel* count() const { return count_; }

private:
    void refresh();

    const NotificationInboxService& inbox_;
    const AppSettings& settings_;
    Scheduler& scheduler_;
    NotificationAvatarView* avatar_ = nullptr;
    AppBadgeIcon* badge_ = nullptr;
    IslandLabel* count_ = nullptr;
};
