#pragma once

#include "platform/FilmWindow.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>

#include <functional>
#include <memory>
#include <vector>

class QWidget;
class QWindow;

// A film window standing in for a small widget's pixels on the island's body. It stands only
// where nothing but the body lies under the widget and nothing over it, and follows the widget
// at once as it or what holds it moves, before Qt's pixels reach the screen. Whatever would put
// it where the widget is not (something coming over it, a morph, the widget hidden) takes it out
// of view, and `lost` tells the widget to paint itself again.
//
// For the widget's author, when the film withdraws:
// - on its own, and then `lost` comes: the widget or one of its parents moves or is resized
//   so that the frames no longer fit it (another pixel ratio, another size), something is
//   painted over it or under it that is not the island's body, or the widget hides;
// - when asked: `withdraw()`, or a `stand()` that can't stand now (no `lost` then: the caller
//   knows from its answer); ask `canStand()` before making pictures that could not be shown;
// - for good, once a film failed to load: every later `stand()` answers false and the widget
//   paints its changes itself.
// A film loaded in place of another one keeps the one before in view until its own first frame
// shows, so that what lies beneath never shows between the two. After `lost` the widget paints
// itself at once and may ask for a film again at its next change.
class FilmStand final : public QObject {
public:
    using FilmMaker = std::function<std::unique_ptr<FilmWindow>(QWindow& topLevel)>;

    FilmStand(QWidget& widget, std::function<void()> lost);
    ~FilmStand() override;

    // Where the film window comes from (the window system's, by default).
    void setFilmMaker(FilmMaker maker);

    // Whether nothing but the island's body lies under `widget`, and nothing over it.
    static bool liesBare(const QWidget& widget);

    // Whether a film may stand for the widget now: it is on screen and bare, and no film of
    // its failed to load.
    bool canStand() const;
    // Places the film over the widget, loaded with `pictures()` (device pixels, the widget's size
    // at its pixel ratio) when `fresh` or when the film loaded was made for another size; false
    // when it can't stand for the widget now. A film that fails to load is not tried again.
    bool stand(const std::function<std::vector<QImage>()>& pictures, bool fresh);
    // The film standing; null while none does.
    FilmWindow* film() const { return standing_ ? film_.get() : nullptr; }
    bool isStanding() const { return standing_; }
    // Takes the film out of view; the widget paints itself.
    void withdraw();

    // A widget's size in device pixels at its pixel ratio, as the film's frames hold it.
    static QSize deviceSize(QSize logical, qreal ratio);
    static QSize deviceSize(const QWidget& widget);
    // A frame for a widget `logical` in size at `ratio`, to paint its picture on: the island's
    // body, which the film shows the widget on.
    static QImage groundFrame(QSize logical, qreal ratio);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void watch(bool on);
    void follow();
    void place();

    QWidget& widget_;
    std::function<void()> lost_;
    FilmMaker makeFilm_ = &FilmWindow::create;
    std::unique_ptr<FilmWindow> film_;
    QPointer<QWindow> topLevel_;
    std::vector<QPointer<QWidget>> watched_;
    // What the film was loaded for: its frames' size in device pixels and their pixel ratio.
    QSize loadedSize_;
    qreal loadedRatio_ = 0;
    bool refused_ = false;
    bool standing_ = false;
};
