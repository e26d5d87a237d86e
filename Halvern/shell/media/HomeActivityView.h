#pragma once

#include "calendar/CalendarEventItem.h"
#include "foundation/Scheduler.h"
#include "shell/media/MediaRules.h"

#include <IslandCore/IslandActivity.h>

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class AppSettings;
class CalendarService;
class FocusQuickButton;
class FocusTimerService;
class MediaRemoteService;
class NotificationInboxService;
class TrayStore;
class WeatherService;
class HomeIconButton;
class NowPlayingGlance;

// ---- The board -------------------------------------------------------------------------------

// The services whose state the home board shows.
struct HomeSources {
    CalendarService& calendar;
    FocusTimerService& focusTimer;
    MediaRemoteService& media;
    NotificationInboxService& inbox;
    TrayStore& tray;
    WeatherService& weather;
};

// What the board's controls do through the island around it.
struct HomeActions {
    // Opens the island on an activity's card.
    std::function<void(island::IslandActivity activity)> open;
};

// The home board, the expanded card of the home activity: on the left a greeting, the clock,
// the date with the temperature and a glance at what plays; on the right the next event and
// buttons to the focus timer, dictation, the tray and the messages. The clock is read again each
// second while the board is on screen, and the board repaints only when something it shows
// changed.
class HomeActivityView final : public QWidget {
    Q_OBJECT
public:
    // Makes the next event's row, a child of `parent`; `onOpen` opens the calendar. The calendar's
    // views make it (UpNextRow::maker), handed in by the island's dispatcher.
    using UpNextRowMaker =
        std::function<QWidget*(const CalendarEventItem& event, std::function<void()> onOpen, QWidget* parent)>;

    HomeActivityView(HomeSources sources, AppSettings& settings, Scheduler& scheduler, HomeActions actions,
                     UpNextRowMaker makeUpNext, QWidget* parent = nullptr);
    ~HomeActivityView() override;

    // What the board shows, for its tests.
    const QString& greetingText() const { return greeting_; }
    const QString& clockText() const { return clock_; }
    const QString& meridiemText() const { return meridiem_; }
    const QString& dateText() const { return date_; }
    std::optional<QString> temperatureText() const;
    // The now-playing glance, when something plays with a title.
    QWidget* glance() const;
    // The next event's row; none when the placeholder shows.
    QWidget* upNext() const { return upNext_; }
    // "Nothing scheduled" or "Calendar off", when there is no event to show.
    QString placeholderText() const;
    FocusQuickButton* focusButton() const { return focus_; }
    HomeIconButton* dictationButton() const { return dictation_; }
    HomeIconButton* trayButton() const { return tray_; }
    HomeIconButton* messagesButton() const { return messages_; }
    bool isTicking() const { return tick_.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void readClock();
    void refreshUpNext();
    void refreshButtons();
    void refreshGlance();
    void placeChildren();
    // Measures the left column's texts again; they change at most once a minute (a new
    // temperature aside), while the board is laid out and painted far more often.
    void measureTexts();
    double dateRowWidth(double scale) const;
    double leftColumnWidth() const;
    double rightColumnLeft() const;

    HomeSources sources_;
    AppSettings& settings_;
    Scheduler& scheduler_;
    HomeActions actions_;
    QString greeting_;
    QString clock_;
    QString meridiem_;
    QString date_;
    // The widths of the left column's texts at their full size, as last measured.
    struct TextWidths {
        double clock = 0;  // the digits alone
        double meridiem = 0;
        double greeting = 0;
        double date = 0;     // the date alone
        double dateRow = 0;  // the date with the weather after it
    };
    TextWidths widths_;
    std::optional<CalendarEventItem> event_;
    NowPlayingGlance* glance_;
    UpNextRowMaker makeUpNext_;
    QWidget* upNext_ = nullptr;
    FocusQuickButton* focus_;
    HomeIconButton* dictation_;
    HomeIconButton* tray_;
    HomeIconButton* messages_;
    TaskHandle tick_;
};
