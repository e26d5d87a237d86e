#pragma once

#include "tray/AirDropService.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

class AirDropCompactStatus;
class AppModel;
class CardButton;
class Scheduler;

// What the AirDrop card shows for a transfer's phase.
struct AirDropPanelLook {
    // The buttons of the card's action area.
    enum class Action { done, reveal, tryAgain };
    struct Button {
        Action action;
        QString title;
        bool prominent;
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
AirDropPanelLook airDropPanelLook(const AirDropPhase& phase, const QList<QUrl>& files);

// The file line under the phase: the first file's name ("No file selected" without one) and,
// for several files, how many more follow ("+2 more", else empty).
QString airDropFileName(const QList<QUrl>& files);
QString airDropMoreFilesCaption(const QList<QUrl>& files);

// The expanded island's AirDrop card: the transfer's phase with its symbol, title and a line of
// explanation, the first file with its icon and how many more follow, and the buttons that fit
// the phase. It keeps nothing of its own and follows the service's phase and files.
class AirDropActivityView final : public QWidget {
    Q_OBJECT
public:
    AirDropActivityView(AppModel& model, AirDropService& service, Scheduler& scheduler, QWidget* parent = nullptr);

    const AirDropPanelLook& look() const { return look_; }
    QList<CardButton*> buttons() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow();
    void place();
    void trigger(AirDropPanelLook::Action action);

    AppModel& model_;
    AirDropService& service_;
    AirDropPanelLook look_;
    QList<QUrl> files_;
    AirDropCompactStatus* spinner_;
    QList<CardButton*> buttons_;
};
