#pragma once

#include "shell/tray/AirDropRules.h"
#include "tray/AirDropService.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class AirDropCompactStatus;
class CardButton;
class Scheduler;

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
