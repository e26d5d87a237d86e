#pragma once

#include <IslandCore/IslandActivity.h>

#include <QString>
#include <QWidget>

class AppModel;

// The expanded island: one card for the selected activity, its title at the top, below the
// notch. The card's body is empty until the activity's own view fills it.
class ExpandedIslandView final : public QWidget {
    Q_OBJECT
public:
    explicit ExpandedIslandView(AppModel& model, QWidget* parent = nullptr);

    // The card an activity opens: the system displays (volume, brightness, battery,
    // connectivity, system) open the home card; every other activity its own.
    static island::IslandActivity cardActivity(island::IslandActivity selected);
    static QString cardTitle(island::IslandActivity selected);
    // How far below the card's top its content starts: 14 on a floating island; attached, 20
    // for the system displays and the incoming call, else clear of the notch (at least 20).
    static double contentTopInset(island::IslandActivity selected, bool attached, double notchHeight);

    QString title() const { return cardTitle(selected_); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppModel& model_;
    island::IslandActivity selected_;
};
