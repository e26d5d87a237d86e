#include "x11/IslandOnX11.h"

#include "media/MediaRemoteService.h"
#include "shell/PaintCounter.h"
#include "shell/kit/EqualiserBars.h"

#include <QImage>
#include <QPointer>

#include <cstdlib>
#include <vector>

using island::IslandActivity;

namespace {

struct ChildWindow {
    xcb_window_t id = XCB_WINDOW_NONE;
    QRect rect;
    bool mapped = false;
};

// The child windows of `parent` as the X server has them.
std::vector<ChildWindow> childWindows(X11Connection& x, xcb_window_t parent)
{
    xcb_connection_t* c = x.get();
    std::vector<ChildWindow> children;
    const auto tree = X11Connection::reply(xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr));
    if (!tree) return children;
    const xcb_window_t* ids = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const auto geometry = X11Connection::reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, ids[i]), nullptr));
        const auto attributes =
            X11Connection::reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, ids[i]), nullptr));
        if (!geometry || !attributes) continue;
        children.push_back({ids[i], QRect(geometry->x, geometry->y, geometry->width, geometry->height),
                            attributes->map_state == XCB_MAP_STATE_VIEWABLE});
    }
    return children;
}

// The screen's pixels in `rect` as the X server reads them back.
QImage screenPixels(X11Connection& x, const QRect& rect)
{
    xcb_connection_t* c = x.get();
    const auto image = X11Connection::reply(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, x.root(), std::int16_t(rect.x()), std::int16_t(rect.y()),
                      std::uint16_t(rect.width()), std::uint16_t(rect.height()), ~0u),
        nullptr));
    if (!image || xcb_get_image_data_length(image.get()) < rect.width() * rect.height() * 4) return {};
    return QImage(xcb_get_image_data(image.get()), rect.width(), rect.height(), QImage::Format_RGB32).copy();
}

// Pixels bright enough to be a bar on the black body.
int barPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) count += qGray(image.pixel(x, y)) > 60;
    }
    return count;
}

}  // namespace

// A playing track's bars dance in a window of their own laid exactly over the widget: the
// screen shows them moving while the widget paints nothing, and the window goes with the music.
TEST_F(IslandOnX11, APlayingTracksBarsDanceInAWindowOfTheirOwnOverTheWidget)
{
    h.model.start();
    MediaState playing;
    playing.title = "Song";
    playing.playbackRate = 1;
    h.model.services().media().setState(playing);
    pass(3);
    const auto found = controller->panel().findChildren<EqualiserBars*>();
    ASSERT_EQ(found.size(), 1);
    QPointer<EqualiserBars> bars = found.front();
    ASSERT_TRUE(bars->isAnimating());
    ASSERT_TRUE(bars->isShowingFilm());

    const qreal ratio = bars->devicePixelRatioF();
    const QRect widgetRect(bars->mapTo(&controller->panel(), QPoint()) * ratio, bars->size() * ratio);
    const auto mappedChildren = [&] {
        std::vector<ChildWindow> mapped;
        for (const ChildWindow& child : childWindows(*probe, panelWindow())) {
            if (child.mapped) mapped.push_back(child);
        }
        return mapped;
    };
    std::vector<ChildWindow> shown = mappedChildren();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front().rect, widgetRect);

    PaintCounter paints(*bars);
    const QRect onScreen(controller->panel().mapToGlobal(widgetRect.topLeft() / ratio) * ratio, widgetRect.size());
    QGuiApplication::sync();
    const QImage before = screenPixels(*probe, onScreen);
    pass(0.2);
    QGuiApplication::sync();
    const QImage after = screenPixels(*probe, onScreen);
    ASSERT_FALSE(before.isNull());
    EXPECT_GT(barPixels(before), 20) << "bars on the screen";
    EXPECT_GT(barPixels(after), 20);
    EXPECT_TRUE(before != after) << "and they move";
    EXPECT_EQ(paints.count, 0) << "with nothing painted";

    MediaState paused = playing;
    paused.playbackRate = 0;
    h.model.services().media().setState(paused);
    pass(1);
    QGuiApplication::sync();
    EXPECT_TRUE(mappedChildren().empty()) << "paused, the bars rest, painted";

    h.model.services().media().setState(playing);
    pass(1);
    QGuiApplication::sync();
    const auto resumed = controller->panel().findChildren<EqualiserBars*>();
    ASSERT_EQ(resumed.size(), 1);
    EXPECT_TRUE(resumed.front()->isShowingFilm());
    EXPECT_EQ(mappedChildren().size(), 1u) << "playing again, the film is back";

    // Opened, the island covers the compact row: the film goes.
    h.model.select(IslandActivity::home);
    pass(2);
    QGuiApplication::sync();
    EXPECT_TRUE(mappedChildren().empty());
}
