#pragma once

#include "shell/kit/MorphIn.h"

#include <IslandCore/IslandActivity.h>

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class AppModel;
class QPainterPath;
class Scheduler;

// The expanded island: one card for the selected activity, holding the activity's own view
// below the notch. When the selected
// activity opens another card, the old card fades out and the new one fades in, each with a
// slight zoom. On the cards that type the card takes the keyboard focus; keys it does not
// use, Escape among them, go unhandled, so no key closes the island.
class ExpandedIslandView final : public QWidget {
    Q_OBJECT
public:
    ExpandedIslandView(AppModel& model, Scheduler& scheduler, QWidget* parent = nullptr);

    // The card an activity opens: the system displays (volume, brightness, battery,
    // connectivity, system) open the home card; every other activity its own.
    static island::IslandActivity cardActivity(island::IslandActivity selected);
    static QString cardTitle(island::IslandActivity selected);
    // How far below the card's top its content starts: 14 on a floating island; attached, 20
    // for the system displays and the incoming call, else clear of the notch (at least 20).
    static double contentTopInset(island::IslandActivity selected, bool attached, double notchHeight);
    // The scale a card fades in from and out to.
    static constexpr double crossfadeScale = 0.98;

    // Keeps an arriving card's picture, once it has faded in, for as long as `hold` says: what
    // still moves around the card (the island growing to its size) then moves the picture, and
    // nothing in the card paints until it has stopped.
    void holdArrivingWhile(std::function<bool()> hold) { holdArriving_ = std::move(hold); }
    // Shows crossing cards only inside `outline` (in this view's coordinates, as the cards'),
    // asked at every frame.
    void clipCrossingTo(std::function<QPainterPath()> outline) { clipCrossing_ = std::move(outline); }
    // Whether a card is still crossing over, as its picture.
    bool isCrossing() const { return arriving_ && !arriving_->isDone(); }

    QString title() const { return cardTitle(selected_); }
    // The card on show (one fading away is not counted).
    QWidget* card() const { return card_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow(island::IslandActivity activity);
    void showCard();

    AppModel& model_;
    Scheduler& scheduler_;
    island::IslandActivity selected_;
    QPointer<QWidget> card_;
    QPointer<FadeTransition> arriving_;
    std::function<bool()> holdArriving_;
    std::function<QPainterPath()> clipCrossing_;
};
