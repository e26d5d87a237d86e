#pragma once

#include <IslandCore/IslandActivity.h>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

// A state of the island as the screenshot tool photographs it, and the small helpers its
// checks are written with.
namespace screenshots {

using island::IslandActivity;
using island::IslandPresentation;

// Long enough for every spring of the island to come to rest at the default speed.
constexpr int kSettleMilliseconds = 1500;
// The flash shows for 1.6 s from when the island first rests on it: photographed before it ends.
constexpr int kFlashSettleMilliseconds = 1000;
// The light desk the tool puts behind the island.
inline const QColor kDesk(208, 212, 218);

// Runs the event loop for `milliseconds` on the real clock.
void wait(int milliseconds);

// A picture's content beyond the island's outline: an empty answer when it looks right, else
// what is wrong.
using ContentCheck = std::function<QString(const QImage& shot)>;

struct State {
    QString name;
    std::function<void()> enter;
    IslandPresentation expected;
    ContentCheck content = {};
    // Where a menu the state opens lies on the screen; it is left out of the island's check.
    std::function<QRect()> popup = {};
    // How long the island is given to come to rest; shorter for a flash that ends by itself.
    int settle = kSettleMilliseconds;
};

// Both checks, the first one first.
ContentCheck both(ContentCheck first, ContentCheck second);

// "WxH at (X, Y)", for what a check reports.
QString describe(const QRectF& rect);

inline int lightness(QRgb pixel) { return qGray(pixel); }

// The green of Messages and WhatsApp, at any of the opacities a face's gradient gives it.
inline bool isSourceGreen(QRgb p) { return qGreen(p) > qRed(p) + 45 && qGreen(p) > qBlue(p) + 25; }

// White at `opacity` on the black body.
QColor whiteOnBody(double opacity);

// A widget's frame on the screen; empty while it is hidden.
QRect onScreen(const QWidget* widget);

// A made-up album cover: a diagonal wash from deep blue to coral, as PNG bytes.
QByteArray sampleCover();

// The compact view of type `View` shown with its flanks beside the notch; the last one when a
// newer view is on its way in.
template <typename View>
View* shownBeside(const QWidget& panel)
{
    View* shown = nullptr;
    for (View* view : panel.findChildren<View*>())
        if (view->isVisible() && view->flanks()) shown = view;
    return shown;
}

}  // namespace screenshots
