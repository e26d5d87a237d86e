#pragma once

#include "tray/AirDropService.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class AirDropCompactStatus;
class CardButton;
class Scheduler;

// What the send card shows for a transfer's phase.
struct AirDropPanelLook {
    // The buttons of the card's action area.
    enum class Action { done, reveal, tryAgain, sendTo };
    struct Button {
        Action action;
        QString title;
        bool prominent;
        QString deviceId = {};  // `sendTo` only
        friend bool operator==(const Button&, const Button&) = default;
    };

    QString symbol;
    QColor symbolColour;
    QString title;
    QString subtitle;
    bool spinner = false;
    // Shown instead of buttons while a transfer waits for its recipient.
    QString waitingText;
    QList<Button> buttons;

    friend bool operator==(const AirDropPanelLook&, const AirDropPanelLook&) = default;
};
// Where the sending stands beyond its phase: the devices offered while the user chooses, the
// device the files go to, and whether a retry can reach any device.
struct AirDropSendState {
    QList<NearbyDevice> choices;  // while choosing
    std::optional<NearbyDevice> recipient;
    bool canSend = false;
};
// The chooser offers this many devices at most, by name.
inline constexpr int kAirDropMaxChoices = 3;
AirDropPanelLook airDropPanelLook(const AirDropPhase& phase, const QList<QUrl>& files,
                                  const AirDropSendState& state = {});

// The file line under the phase: the first file's name ("No file selected" without one) and,
// for several files, how many more follow ("+2 more", else empty).
QString airDropFileName(const QList<QUrl>& files);
QString airDropMoreFilesCaption(const QList<QUrl>& files);

// What the send card asks of the island around it.
struct AirDropActions {
    std::function<void()> close;                           // "Done"
    std::function<void(const QList<QUrl>& files)> reveal;  // the files shown in the file manager
};

// The expanded island's send card: the transfer's phase with its symbol, title and a line of
// explanation, the first file with its icon and how many more follow, and the buttons that fit
// the phase (one per device while the user chooses among several; "Try Again" only while a
// device is in reach). It keeps nothing of its own and follows the service's phase, files and
// devices.
class AirDropActivityView final : public QWidget {
    Q_OBJECT
public:
    AirDropActivityView(AirDropService& service, Scheduler& scheduler, AirDropActions actions,
                        QWidget* parent = nullptr);

    const AirDropPanelLook& look() const { return look_; }
    QList<CardButton*> buttons() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow();
    void place();
    void trigger(AirDropPanelLook::Action action, const QString& deviceId = {});

    AirDropService& service_;
    AirDropActions actions_;
    AirDropPanelLook look_;
    QList<QUrl> files_;
    AirDropCompactStatus* spinner_;
    QList<CardButton*> buttons_;
};
