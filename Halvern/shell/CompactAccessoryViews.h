#pragma once

#include "calendar/CalendarEventItem.h"
#include "calendar/MeetingLink.h"  // isOpenableMeetingLink, the one allow-list for Join
#include "core/CompactAccessory.h"
#include "foundation/ByteCountText.h"
#include "foundation/Scheduler.h"
#include "tray/TrayItem.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class AppBadgeIcon;
class AppModel;
class CompactFlanks;
class FocusTimerService;
class IslandLabel;
class JoinButton;
class NotificationAvatarView;
class ProgressRing;

// ---- Rules ---------------------------------------------------------------------------------

// The two flashes that say whether something is now on or off.
enum class ToggleFlash { capsLock, dnd };

struct FlashLook {
    QString symbol;
    QColor color;  // of the symbol and the label
    QString label;
    // The symbol's size, so its glyph stands as tall as the label's size: the Caps Lock arrow
    // fills less of the icon font's square than the moon does.
    double symbolSize = kFlashTextSize;

    static constexpr double kFlashTextSize = 11;

    friend bool operator==(const FlashLook&, const FlashLook&) = default;
};

// "On" in the flash's own colour, or a dimmed "Off".
FlashLook flashLook(ToggleFlash flash, bool isOn);

struct PrivacySymbol {
    QString symbol;
    QColor color;

    friend bool operator==(const PrivacySymbol&, const PrivacySymbol&) = default;
};

// The symbols of what is in use, camera first; none when nothing is.
QList<PrivacySymbol> privacySymbols(bool cameraOn, bool microphoneOn);
// "On" is green while the camera is on, else orange.
QColor privacyLabelColor(bool cameraOn);

// "Download" for a single download, else the count: "3 downloads".
QString downloadLabel(int count);

// The temperature the lock screen shows, "7°": only with the setting on and a reading.
std::optional<QString> lockScreenTemperature(bool showWeather, std::optional<int> temperatureC);

// Whole minutes until the event starts, rounded up; 0 once its start has passed.
int minutesUntilStart(const CalendarEventItem& event, const QDateTime& now);
// "Now" while the event runs, else "in 5m".
QString meetingLeadText(const CalendarEventItem& event, const QDateTime& now);

// ---- Views ---------------------------------------------------------------------------------

// A compact accessory drawn as two flanks around the notch, reported under the accessory's
// own key. Without its data it shows nothing and measures nothing, so the island keeps the
// size the accessory's shoulders give it.
class CompactAccessoryView : public QWidget {
    Q_OBJECT
public:
    CompactFlanks* flanks() const { return flanks_; }

protected:
    CompactAccessoryView(AppModel& model, CompactAccessory accessory, double notchGapWidth, QWidget* parent);

    // Takes ownership of both sides, replacing any shown before.
    void showFlanks(QWidget* left, QWidget* right);
    void hideFlanks();

    AppModel& model() const { return model_; }
    void resizeEvent(QResizeEvent* event) override;

private:
    AppModel& model_;
    CompactAccessory accessory_;
    double notchGapWidth_;
    CompactFlanks* flanks_ = nullptr;
};

// The running focus timer: its symbol, and the time left in orange.
class CompactTimerIslandView final : public CompactAccessoryView {
    Q_OBJECT
public:
    CompactTimerIslandView(AppModel& model, FocusTimerService& service, double notchGapWidth,
                           QWidget* parent = nullptr);
};

// The camera and microphone in use, followed as the monitor reports them.
class CompactPrivacyIslandView final : public CompactAccessoryView {
    Q_OBJECT
public:
    CompactPrivacyIslandView(AppModel& model, double notchGapWidth, QWidget* parent = nullptr);

private:
    void refresh();

    IslandLabel* camera_;
    IslandLabel* microphone_;
    IslandLabel* label_;
};

// A Caps Lock or Focus flash: the flash's symbol and "On" or "Off".
class CompactToggleFlashView : public CompactAccessoryView {
    Q_OBJECT
protected:
    CompactToggleFlashView(AppModel& model, ToggleFlash flash, double notchGapWidth, QWidget* parent);

private:
    void refresh();

    ToggleFlash flash_;
    IslandLabel* symbol_;
    IslandLabel* label_;
};

class CompactCapsLockIslandView final : public CompactToggleFlashView {
    Q_OBJECT
public:
    CompactCapsLockIslandView(AppModel& model, double notchGapWidth, QWidget* parent = nullptr)
        : CompactToggleFlashView(model, ToggleFlash::capsLock, notchGapWidth, parent)
    {
    }
};

class CompactDNDIslandView final : public CompactToggleFlashView {
    Q_OBJECT
public:
    CompactDNDIslandView(AppModel& model, double notchGapWidth, QWidget* parent = nullptr)
        : CompactToggleFlashView(model, ToggleFlash::dnd, notchGapWidth, parent)
    {
    }
};

// Downloads in flight: how many left of the notch, the bytes received right of it.
class CompactDownloadIslandView final : public CompactAccessoryView {
    Q_OBJECT
public:
    CompactDownloadIslandView(AppModel& model, double notchGapWidth, QWidget* parent = nullptr);

private:
    void refresh();

    IslandLabel* count_ = nullptr;
    IslandLabel* bytes_ = nullptr;  // rolls to each new count on the download spring
};

// The lock screen: a lock, and the weather when the setting asks for it and there is a reading.
class CompactLockedIslandView final : public CompactAccessoryView {
    Q_OBJECT
public:
    CompactLockedIslandView(AppModel& model, double notchGapWidth, QWidget* parent = nullptr);

private:
    void refresh();

    IslandLabel* weatherSymbol_;
    IslandLabel* temperature_;
};

// The imminent meeting: when it starts, and its countdown or a Join button once it may be
// joined. Reads the clock again every second while it is on screen.
class CompactMeetingIslandView final : public CompactAccessoryView {
    Q_OBJECT
public:
    using JoinAction = std::function<void(const CalendarEventItem&)>;
    CompactMeetingIslandView(AppModel& model, double notchGapWidth, JoinAction onJoin, QWidget* parent = nullptr);

    const std::optional<CalendarEventItem>& event() const { return event_; }

private:
    void refresh();

    JoinAction onJoin_;
    TaskHandle tick_;
    std::optional<CalendarEventItem> event_;
    IslandLabel* lead_ = nullptr;
    IslandLabel* countdown_ = nullptr;
    JoinButton* join_ = nullptr;
};

// The flash of something that just entered the tray: what kind it is left of the notch, and
// its colour, its source app's icon or its kind's symbol right of it. Follows the model's
// flash item; shows nothing while there is none.
class CompactTrayIslandView final : public CompactAccessoryView {
    Q_OBJECT
public:
    CompactTrayIslandView(AppModel& model, double notchGapWidth, QWidget* parent = nullptr);

    const std::optional<TrayItem>& item() const { return item_; }

private:
    void refresh();

    std::optional<TrayItem> item_;
};

// The newest message: the sender's face left of the notch; the app's badge right of it, with
// the number of messages from two on, rolling as it changes. Empty while the inbox is.
class CompactNotificationIslandView final : public CompactAccessoryView {
    Q_OBJECT
public:
    static constexpr double avatarSize = 23;
    static constexpr double badgeSize = 19;

    CompactNotificationIslandView(AppModel& model, double notchGapWidth, QWidget* parent = nullptr);

    NotificationAvatarView* avatar() const { return avatar_; }
    AppBadgeIcon* badge() const { return badge_; }
    // The count; hidden below two messages.
    IslandLabel* count() const { return count_; }

private:
    void refresh();

    NotificationAvatarView* avatar_ = nullptr;
    AppBadgeIcon* badge_ = nullptr;
    IslandLabel* count_ = nullptr;
};

// A running Drive share: the upload symbol and the name left of the notch; the percentage,
// rolling as it changes, and a ring filled to the fraction right of it. Follows the service's
// uploading phase and shows nothing in any other.
class CompactUploadIslandView final : public CompactAccessoryView {
    Q_OBJECT
public:
    CompactUploadIslandView(AppModel& model, double notchGapWidth, QWidget* parent = nullptr);

    IslandLabel* name() const { return name_; }
    IslandLabel* percent() const { return percent_; }
    ProgressRing* ring() const { return ring_; }

private:
    void refresh();

    IslandLabel* name_ = nullptr;
    IslandLabel* percent_ = nullptr;
    ProgressRing* ring_ = nullptr;
};

// A fraction as a whole percentage in the current locale: 0.426 reads "43%".
QString uploadPercentText(double fraction);

// The capsule that joins a meeting.
class JoinButton final : public QWidget {
    Q_OBJECT
public:
    explicit JoinButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// Joins a meeting from the island: a tick, then its link opens in the browser. Events without
// a web link are left alone.
void joinMeeting(const CalendarEventItem& event);

// ---- Update chip ---------------------------------------------------------------------------

// A newer version is on offer: "Update" left of the notch; its version and an orange dot right
// of it. Shows the version the model flashes, following it while it is up.
class CompactUpdateIslandView final : public CompactAccessoryView {
    Q_OBJECT
public:
    CompactUpdateIslandView(AppModel& model, double notchGapWidth, QWidget* parent = nullptr);

    IslandLabel* version() const { return version_; }

private:
    void refresh();

    IslandLabel* version_ = nullptr;
};
