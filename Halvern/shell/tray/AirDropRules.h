#pragma once

#include "tray/AirDropService.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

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
